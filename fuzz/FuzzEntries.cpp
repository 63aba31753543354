#include "fuzz/FuzzEntries.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "app/GameTypes.h"
#include "app/Replay.h"
#include "audio/MusicTrackSO.h"
#include "audio/SoundEffectSO.h"
#include "combat/AmmoDetailsSO.h"
#include "combat/WeaponDetailsSO.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/RoomNodeGraphSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/EnemyDetailsSO.h"
#include "platform/audio/AudioClip.h"
#include "platform/headless/InputScript.h"
#include "platform/persistence/DataFolder.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/render/AnimatorController.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "platform/sdl/TextureImage.h"
#include "platform/tiles/TiledTileset.h"
#include "player/MovementDetailsSO.h"
#include "player/PlayerDetailsSO.h"
#include "ui/HighScores.h"
#include "ui/HighScoresFile.h"

namespace mh::fuzz {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Broken(const std::string& promise) {
    std::fprintf(stderr, "fuzz: %s\n", promise.c_str());
    std::abort();
}

// The scratch asset root (first of the roots, so the input wins over a real file of the same path) and
// the data folder below it. Made once per process, removed at its exit.
const fs::path& Scratch() {
    static const fs::path scratch = [] {
        fs::path p = fs::temp_directory_path() / ("murkhold-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(p / "data");
        RegisterGameTypes();
        ConfigureAssetRoots();
        std::vector<fs::path> roots = Assets::Roots();
        roots.insert(roots.begin(), p);
        Assets::SetRoots(roots);
        SetDataFolder(p / "data");
        Log::SetQuiet(true);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("murkhold-fuzz-" + std::to_string(::getpid())), ec);
        });
        return p;
    }();
    return scratch;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) Broken("cannot write the input to " + path.string());
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each input gets asset paths of its own, so the real assets it names stay loaded from one input to the
// next (as they do in the game, which loads each once) while the input's own file is always read anew.
uint64_t g_run = 0;
std::vector<fs::path> g_written;

std::string InputPath(std::string_view stem, std::string_view extension) {
    return std::string(stem) + "-" + std::to_string(g_run) + std::string(extension);
}

// The input as the file at an asset path below the scratch root; removed after the run.
void WriteAsset(std::string_view assetPath, std::string_view bytes) {
    fs::path file = Scratch() / std::string(assetPath);
    WriteFile(file, bytes);
    g_written.push_back(file);
}

// Loads what the inputs name most (the levels with their rooms, templates and music; the scenes) before
// the first input, outside libFuzzer's clock, so no input is charged for the game's own content.
void WarmUp() {
    LogCapture quiet;
    for (const char* level : {"data/dungeon/levels/Level1.json", "data/dungeon/levels/Level2.json",
                              "data/dungeon/levels/Level3.json"})
        Assets::Load<DungeonLevelSO>(level);
    for (const char* scene : {"MainGameScene", "MainMenuScene"})
        SceneAsset::Find(scene);
}

// A few frames of a world holding what loaded: the components' hooks, the physics and the drawing state
// run as in the game.
void RunFrames(World& world, int frames) {
    for (int i = 0; i < frames; ++i)
        world.Tick(1.f / 60);
}

void HighScoresTarget(std::string_view bytes) {
    HighScores table;
    std::string error;
    if (!DecodeHighScores(bytes, table, error)) {
        Log::Error("high scores: " + error);
        return;
    }
    Normalize(table);
    // What the game writes back must read again: a table it accepted is never lost at the next save.
    std::string written = EncodeHighScores(table);
    HighScores again;
    if (!DecodeHighScores(written, again, error))
        Broken("a table read from a file does not read back: " + error);
    if (again.scoreList.size() != table.scoreList.size()) Broken("a table read back with another length");
}

void SettingsTarget(std::string_view bytes) {
    const fs::path file = Scratch() / "data" / SettingsStore::kFileName;
    fs::path aside = file;
    aside += ".damaged";
    std::error_code ec;
    fs::remove(aside, ec);
    WriteFile(file, bytes);
    SettingsStore::Reload();
    SettingsStore::GetInt("musicVolume", 10);
    SettingsStore::SetInt("fuzzChanged", SettingsStore::GetInt("fuzzChanged", 0) + 1);
    SettingsStore::Save();
    // The player's file is never lost: it either read (and the change went into it) or is kept aside
    // byte for byte.
    if (fs::exists(aside, ec)) {
        if (ReadWhole(aside) != bytes) Broken("the damaged settings file was not kept as it was");
    } else if (fs::exists(file, ec)) {
        SettingsStore::Reload();
        if (SettingsStore::GetInt("fuzzChanged", 0) < 1 && ReadWhole(file) != bytes)
            Broken("a settings file that was not kept aside was changed without the change in it");
    }
}

template <class T>
void LoadData(std::string_view bytes, const char* name) {
    std::string path = InputPath(std::string("fuzz/data/") + name, ".json");
    WriteAsset(path, bytes);
    Assets::Load<T>(path);
}

void DataAssetTarget(std::string_view bytes) {
    LoadData<DungeonLevelSO>(bytes, "DungeonLevelSO");
    LoadData<RoomNodeGraphSO>(bytes, "RoomNodeGraphSO");
    LoadData<EnemyDetailsSO>(bytes, "EnemyDetailsSO");
    LoadData<WeaponDetailsSO>(bytes, "WeaponDetailsSO");
    LoadData<AmmoDetailsSO>(bytes, "AmmoDetailsSO");
    LoadData<PlayerDetailsSO>(bytes, "PlayerDetailsSO");
    LoadData<MovementDetailsSO>(bytes, "MovementDetailsSO");
    LoadData<SoundEffectSO>(bytes, "SoundEffectSO");
    LoadData<MusicTrackSO>(bytes, "MusicTrackSO");
}

void TemplateTarget(std::string_view bytes) {
    const std::string path = InputPath("fuzz/template", ".json");
    WriteAsset(path, bytes);
    const Prefab* prefab = Assets::Load<Prefab>(path);
    if (!prefab) return;
    World world;
    if (!world.Instantiate(*prefab)) Broken("a template that loaded could not be copied");
    RunFrames(world, 3);
}

void SceneTarget(std::string_view bytes) {
    const std::string name = InputPath("fuzz", "");
    WriteAsset("scenes/" + name + ".json", bytes);
    if (!SceneAsset::Find(name)) return;
    World world;
    world.LoadScene(name);
    RunFrames(world, 3);
}

void RoomMapTarget(std::string_view bytes) {
    const std::string path = InputPath("rooms/fuzz", ".tmj");
    WriteAsset(path, bytes);
    Assets::Load<RoomTemplateSO>(path);
}

void TilesetTarget(std::string_view bytes) {
    const std::string path = InputPath("tilesets/fuzz", ".tsj");
    WriteAsset(path, bytes);
    Assets::Load<TiledTileset>(path);
}

void AnimatorTarget(std::string_view bytes) {
    const std::string path = InputPath("animation/fuzz", ".json");
    WriteAsset(path, bytes);
    Assets::Load<AnimatorController>(path);
}

void InputScriptTarget(std::string_view bytes) {
    std::string error;
    std::optional<InputScript> script = InputScript::FromJson(bytes, error);
    if (!script) {
        Log::Error("input script: " + error);  // as the program says it
        return;
    }
    InputState state;
    uint64_t last = std::min<uint64_t>(script->lastFrame(), 600);
    for (uint64_t frame = 1; frame <= last; ++frame) {
        state.BeginFrame();
        script->Apply(frame, state);
    }
}

// Decodes the clip's frames as the sound device would while it plays. A stream may hold more frames than
// its last page claims (the length is only a claim, and nothing is sized from it when streaming); playing
// stops a little past the claim, as a looping track would start over.
void Drain(const AudioClip& clip) {
    std::unique_ptr<AudioStream> stream = clip.OpenStream();
    std::vector<int16_t> buffer(4096 * size_t(std::max(clip.channels(), 1)));
    size_t total = 0;
    while (size_t got = stream->Read(buffer.data(), 4096)) {
        total += got;
        if (total > clip.frameCount() + 65536) break;
    }
}

void ClipTarget(std::string_view bytes) {
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    std::string error;
    for (std::optional<bool> streaming :
         {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
        if (auto clip = AudioClip::FromBytes(data, streaming, error)) {
            Drain(*clip);
        } else {
            Log::Error("clip: " + error);
        }
    }
}

void PngTarget(std::string_view bytes) {
    const std::string path = InputPath("fuzz/image", ".png");
    WriteAsset(path, bytes);
    if (const TextureImage* image = Assets::Load<TextureImage>(path)) {
        if (image->rgba().size() != size_t(image->width()) * size_t(image->height()) * 4)
            Broken("an image's pixels do not match its size");
        image->Texel(image->width() - 1, image->height() - 1);
    }
}

// A recording as the game reads it. Its last line is a checksum of the rest, which a mutated input never
// matches; the input is sealed with the right one first, so the fuzzer also reaches recordings that read
// whole (the checksum line itself is still fuzzed by inputs that have none).
void ReplayTarget(std::string_view bytes) {
    std::string text(bytes);
    size_t last = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string::npos;
    if (last != std::string::npos && text.compare(last + 1, 4, "sum ") == 0 && text.back() == '\n') {
        uint64_t h = 1469598103934665603ull;  // FNV-1a, as the recorder writes it
        for (size_t i = 0; i <= last; ++i) {
            h ^= uint8_t(text[i]);
            h *= 1099511628211ull;
        }
        char sum[24];
        std::snprintf(sum, sizeof sum, "sum %016llx\n", (unsigned long long)h);
        text = text.substr(0, last + 1) + sum;
    }
    std::string error;
    if (!Replay::Parse(text, "fuzz.replay", error)) Log::Error(error);
}

using Entry = void (*)(std::string_view);

const std::vector<std::pair<std::string, Entry>>& Targets() {
    static const std::vector<std::pair<std::string, Entry>> targets = {
        {"highscores", HighScoresTarget},
        {"settings", SettingsTarget},
        {"data_asset", DataAssetTarget},
        {"template", TemplateTarget},
        {"scene", SceneTarget},
        {"room_map", RoomMapTarget},
        {"tileset", TilesetTarget},
        {"animator", AnimatorTarget},
        {"input_script", InputScriptTarget},
        {"wav", ClipTarget},
        {"ogg", ClipTarget},
        {"png", PngTarget},
        {"replay", ReplayTarget},
    };
    return targets;
}

}  // namespace

void Prepare() {
    Scratch();
    Assets::Clear();
    WarmUp();
    g_run = 1;
}

const std::vector<std::string>& TargetNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, entry] : Targets())
            n.push_back(name);
        return n;
    }();
    return names;
}

std::vector<std::string> Run(std::string_view target, const uint8_t* data, size_t size) {
    Scratch();
    Entry entry = nullptr;
    for (const auto& [name, e] : Targets())
        if (name == target) entry = e;
    if (!entry) Broken("no target " + std::string(target));
    // The database keeps one entry for each input's paths; it starts over now and then.
    if (g_run == 0 || Assets::LoadedCount() > 20000) {
        Assets::Clear();
        WarmUp();
    }
    ++g_run;
    LogCapture capture;
    Random::InitState(1);
    entry(std::string_view(reinterpret_cast<const char*>(data), size));
    std::error_code ec;
    for (const fs::path& file : g_written)
        fs::remove(file, ec);
    g_written.clear();
    return capture.Texts(LogLevel::Error);
}

}  // namespace mh::fuzz
