#pragma once
// Everything the game registers with the engine before it loads any template or scene.

#include <filesystem>

namespace mh {

// Registers every component class of the engine and the game. Safe to call more than once.
void RegisterGameTypes();

// Points the asset database at the assets folder (authored sources), then at the bakers' output in the
// build tree (<build>/assets/baked/). An explicit folder (the --assets option) replaces the sources found
// at build time, and the baked output too when it has a baked/ folder of its own.
void ConfigureAssetRoots(const std::filesystem::path& assetsOverride = {});

}  // namespace mh
