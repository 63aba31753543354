// murkhold-window-smoke: draws a scene through the real window backend, writes a screenshot and checks
// it. scripts/window-smoke.sh runs it under Xvfb.
//
//   murkhold-window-smoke --screenshot FILE [--frames N] [--size WxH] [--scene NAME] [--assets DIR]
//   murkhold-window-smoke [--scene NAME]        shows the scene in a window until it is closed
//   murkhold-window-smoke --input               feeds device events through the backend and checks
//                                               what the world's input makes of them
//
// Any scene gives a picture that must not be one flat colour. The WindowSmoke scene also has probes: the
// centre of each named square must show a known colour, which proves the shaders, the material
// properties, sorting and the missing-texture fallback on a real GL context.

#include <SDL.h>
#include <stb/stb_image.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/Entity.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlatformTypes.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "platform/sdl/PixelLayout.h"
#include "platform/sdl/SdlBackend.h"

namespace mh {
namespace {

// One expected colour, in 0 to 255 channels. CheckPicture matches the entity name against the
// scene's root entities and prints the reason beside the result.
struct Probe {
    const char* entity;
    int r, g, b;
    const char* why;
};

// What the WindowSmoke scene must show at the centre of these entities.
constexpr Probe kProbes[] = {
    {"TintRed", 255, 0, 0, "Sprites/Default: white texel times a red tint"},
    {"HalfLit", 128, 128, 128, "Sprites/VariableLit with Alpha_Slider 0.5 halves the brightness"},
    {"Dimmed", 0, 0, 0, "the Dimmed material (Alpha_Slider 0) draws black"},
    {"MaterializeHidden", 26, 28, 44, "Sprites/Materialize at _DissolveAmount 0 shows nothing"},
    {"MaterializeDone", 0, 200, 255, "Sprites/Materialize at _DissolveAmount 1 shows the sprite itself"},
    {"Missing", 255, 0, 255, "a missing PNG draws the magenta fallback"},
    {"UnknownShader", 0, 255, 0, "a shader the table lacks draws with the fallback shader"},
    {"BrokenShader", 255, 128, 0, "a shader that does not compile draws with the fallback shader"},
    {"SortFront", 0, 0, 255, "a higher sorting order draws on top, whatever the creation order"},
    {"LayerFront", 255, 255, 0, "a later sorting layer draws on top, whatever the order"},
};

// Tightly packed RGB without row padding: in a 1280-wide picture, pixel (2, 1) starts at byte (1 *
// 1280 + 2) * 3 = 3846. At does no bounds check, so the caller must keep x and y inside the
// picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

// Asks stb for three channels whatever the file holds, so alpha is dropped and the size of the
// copy does not depend on the file's own channel count. The pixels are copied out before stb's
// buffer is freed.
bool ReadPicture(const std::string& file, Picture& out) {
    int channels = 0;
    unsigned char* p = stbi_load(file.c_str(), &out.width, &out.height, &channels, 3);
    if (!p) return false;
    out.rgb.assign(p, p + size_t(out.width) * size_t(out.height) * 3);
    stbi_image_free(p);
    return true;
}

// Returns a process exit code: 0 when the picture passes, 1 otherwise. An unreadable picture, a
// flat one or a scene without a camera ends the check at once, while a failed probe is only
// counted, so one run reports every wrong probe.
int CheckPicture(World& world, const std::string& file, bool probes) {
    Picture pic;
    if (!ReadPicture(file, pic)) {
        std::fprintf(stderr, "window-smoke: %s is not a readable PNG\n", file.c_str());
        return 1;
    }
    // Each pixel is packed into one integer as 0xRRGGBB, so the set's size is the number of
    // distinct colours; 255, 128, 0 becomes 0xFF8000.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < pic.rgb.size(); i += 3)
        colours.insert(uint32_t(pic.rgb[i]) << 16 | uint32_t(pic.rgb[i + 1]) << 8 | pic.rgb[i + 2]);
    std::printf("window-smoke: %s is %dx%d with %zu colours\n", file.c_str(), pic.width, pic.height,
                colours.size());
    if (colours.size() < 2) {
        std::fprintf(stderr, "window-smoke: the picture is one flat colour\n");
        return 1;
    }
    if (!probes) return 0;

    Camera* camera = world.FindObjectOfType<Camera>();
    if (!camera) {
        std::fprintf(stderr, "window-smoke: the scene has no camera to place the probes with\n");
        return 1;
    }
    PixelLayout layout = PixelLayout::For(pic.width, pic.height);
    int failures = 0;
    for (const Probe& probe : kProbes) {
        // Only root entities are searched, not their children, and the last one with the name
        // wins.
        Entity* e = nullptr;
        for (Entity* root : world.activeScene()->roots)
            if (root->name() == probe.entity) e = root;
        if (!e) {
            std::fprintf(stderr, "window-smoke: the scene lacks the probe entity %s\n", probe.entity);
            ++failures;
            continue;
        }
        Vector3 s = camera->WorldToScreenPoint(e->transform().position());
        // The camera's screen point is shifted by the layout's offsets into the picture. Screen y
        // counts up while picture rows count down from the top, hence the flip: with a height of
        // 720 and no offset, screen y 0 lands on row 719.
        int x = int(s.x) + layout.offsetX;
        int y = pic.height - 1 - (int(s.y) + layout.offsetY);
        // This must come before At, which would index outside the pixel buffer for such a point.
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) {
            std::fprintf(stderr, "window-smoke: probe %s is off the picture\n", probe.entity);
            ++failures;
            continue;
        }
        // Each channel may differ by up to 3, which absorbs rounding: half of 255 is 127.5, so
        // both 127 and 128 pass where 128 is wanted.
        const unsigned char* c = pic.At(x, y);
        bool ok =
            std::abs(c[0] - probe.r) <= 3 && std::abs(c[1] - probe.g) <= 3 && std::abs(c[2] - probe.b) <= 3;
        std::printf("window-smoke: %-18s (%4d,%4d) = %3d %3d %3d, want %3d %3d %3d  %s: %s\n", probe.entity,
                    x, y, c[0], c[1], c[2], probe.r, probe.g, probe.b, ok ? "ok" : "WRONG", probe.why);
        failures += !ok;
    }
    return failures ? 1 : 0;
}

// A scratch asset root in front of the real one: the game's shader table plus "Sprites/Broken", whose
// fragment stage does not compile, for the BrokenShader probe.
class BrokenShaderRoot {
public:
    // Writes the scratch folder in the temporary directory; the process id in its name keeps
    // simultaneous runs apart. The shader table is copied with one entry added, because a table in
    // the front root has to carry the game's shaders as well.
    explicit BrokenShaderRoot(const std::filesystem::path& assets)
        : path_(std::filesystem::temp_directory_path() /
                ("murkhold-window-smoke-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_ / "shaders");
        std::ifstream in(assets / "shaders" / "shaders.json");
        // With exceptions turned off, a missing or malformed table gives a discarded value instead
        // of a throw. The constructor then returns early and leaves the folder without a table.
        nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
        if (table.is_discarded() || !table.contains("shaders")) return;
        table["shaders"].push_back({{"name", "Sprites/Broken"},
                                    {"vertex", "shaders/sprite.vert"},
                                    {"fragment", "shaders/broken.frag"}});
        // Both streams are temporaries that close at the end of their statements, so the files are
        // complete on disk before the constructor returns.
        std::ofstream(path_ / "shaders" / "shaders.json") << table.dump(2);
        std::ofstream(path_ / "shaders" / "broken.frag")
            << "#version 300 es\nvoid main() { this is not GLSL }\n";
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~BrokenShaderRoot() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets the scancode and leaves the keycode zero. SDL copies the event into its queue, so the local
// may go out of scope.
void PushKey(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// x and y are window coordinates counted from the top-left corner, as SDL reports them for a real
// mouse.
void PushButton(uint8_t button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Events pushed into SDL's queue stand in for the devices; each step is one frame of the real loop.
int CheckInput() {
    // The backend holds on to this world, so the world is declared first and destroyed last.
    World world;
    SdlBackend backend(world);
    WindowOptions options;
    options.hidden = true;
    std::string error;
    // The window's own exit code is passed on, so a caller can tell a missing display (3) from a
    // failed setup (1).
    if (int rc = backend.Open(options, error); rc != kWindowOk) {
        std::fprintf(stderr, "window-smoke: cannot open the window: %s\n", error.c_str());
        return rc;
    }
    int failures = 0;
    auto expect = [&](bool ok, const char* what) {
        std::printf("window-smoke: input %-60s %s\n", what, ok ? "ok" : "WRONG");
        failures += !ok;
    };
    const InputState& in = world.input();

    // A tap: down and up between two frames.
    PushKey(SDL_SCANCODE_W, true);
    // Both W events are queued before the next Frame, so that frame meets the press and the
    // release together. The checks expect the press to show for this frame and the release to wait
    // for the next. Escape gets no release, so it can serve as the held key.
    PushKey(SDL_SCANCODE_W, false);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    backend.Frame();
    expect(in.GetKeyDown(Key::W) && in.GetKey(Key::W), "a key tapped within one frame is down in it");
    expect(in.GetKeyDown(Key::Escape), "Escape maps to Key::Escape");
    backend.Frame();
    expect(in.GetKeyUp(Key::W) && !in.GetKey(Key::W), "... and released in the next");
    expect(in.GetKey(Key::Escape) && !in.GetKeyDown(Key::Escape), "a held key stays held, not down again");

    // The top-left window corner is the top of the picture: y counts up from the bottom.
    PushButton(SDL_BUTTON_LEFT, true, 0, 0);
    backend.Frame();
    expect(in.GetMouseButtonDown(0), "the left button is button 0");
    Vector2 p = in.pointerPosition();
    expect(std::abs(p.x) < 1.5f && std::abs(p.y - float(world.screenHeight)) < 1.5f,
           "a click at the window's top-left is at (0, screen height)");
    expect(world.screenWidth > 0 && world.screenHeight > 0, "the screen size is set from the window");

    // Kept for last, since the quit event is expected to make Frame return false and end the loop.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    expect(!backend.Frame(), "closing the window ends the loop");
    return failures ? 1 : 0;
}

}  // namespace
}  // namespace mh

// Options come first, then component types, asset roots and the random seed, all before a scene
// loads. Bad arguments exit with 2; otherwise the result is that of the input check, the scene
// load, the window run or the picture check.
int main(int argc, char** argv) {
    using namespace mh;
    WindowOptions options;
    std::string scene = "WindowSmoke";
    std::string assets = MURKHOLD_SOURCE_ASSETS;
    bool inputCheck = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but stands last matches no branch below and ends in the
        // usage text.
        bool hasValue = i + 1 < argc;
        if (a == "--input") {
            inputCheck = true;
        } else if (a == "--screenshot" && hasValue) {
            options.screenshotPath = argv[++i];
        } else if (a == "--frames" && hasValue) {
            options.frames = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
                std::fprintf(stderr, "murkhold-window-smoke: --size needs WIDTHxHEIGHT\n");
                return 2;
            }
        } else if (a == "--scene" && hasValue) {
            scene = argv[++i];
        } else if (a == "--assets" && hasValue) {
            assets = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: murkhold-window-smoke [--screenshot FILE] [--frames N] [--scene NAME] "
                         "[--assets DIR]\n"
                         "       murkhold-window-smoke --input\n");
            return 2;
        }
    }
    RegisterPlatformTypes(ComponentRegistry::Instance());
    Assets::SetRoots({assets});
    // A fixed seed makes random draws start from the same state on each run.
    Random::InitState(1);
    if (inputCheck) return CheckInput();
    // Declared outside the if and before the world, so the scratch folder lasts through loading
    // and drawing and is removed only after the world is destroyed.
    std::optional<BrokenShaderRoot> brokenShader;
    if (scene == "WindowSmoke") {
        brokenShader.emplace(assets);
        // Replaces the roots set above; the scratch folder is listed first so that its shader
        // table is the one found.
        Assets::SetRoots({brokenShader->path(), assets});
        std::printf(
            "window-smoke: the scene names a missing sheet, an unknown shader and a broken one on purpose: "
            "the error lines about them are expected\n");
    }

    World world;
    world.LoadScene(scene);
    if (!world.GetScene(scene)) return 1;
    int rc = RunWindowed(world, options);
    // Without a screenshot path there is no picture to check, so the window run's code is the
    // result.
    if (rc != kWindowOk || options.screenshotPath.empty()) return rc;
    return CheckPicture(world, options.screenshotPath, scene == "WindowSmoke");
}
