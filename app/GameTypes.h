#pragma once
// Everything the game registers with the engine before it loads any template or scene.

#include <filesystem>

namespace mh {

// Registers every component class of the engine and the game. Safe to call more than once.
void RegisterGameTypes();

// Points the asset database at the assets folder (authored sources, and the bakers' output in
// assets/baked/). An explicit folder (the --assets option) replaces the one found at build time.
void ConfigureAssetRoots(const std::filesystem::path& assetsOverride = {});

}  // namespace mh
