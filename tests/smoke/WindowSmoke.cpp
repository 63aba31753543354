// murkhold-window-smoke: draws a scene through the real window backend, writes a screenshot and checks
// it. scripts/window-smoke.sh runs it under Xvfb.
//
//   murkhold-window-smoke --screenshot FILE [--frames N] [--size WxH] [--scene NAME] [--assets DIR]
//   murkhold-window-smoke [--scene NAME]        shows the scene in a window until it is closed
//   murkhold-window-smoke --input               feeds device events through the backend and checks
//                                               what the world's input makes of them: keys, mouse,
//                                               fingers, typed text and a (virtual) gamepad
//   murkhold-window-smoke --check FILE [--min-colours N] [--region X Y W H N]...
//                                               checks a picture another program wrote: not one flat
//                                               colour, at least N colours (in a region: pixels from
//                                               the top-left corner)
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

#include "app/FrameLoop.h"
#include "platform/PlatformTypes.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "platform/sdl/GlesRenderer.h"
#include "platform/sdl/PixelLayout.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

namespace mh {
namespace {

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

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

bool ReadPicture(const std::string& file, Picture& out) {
    int channels = 0;
    unsigned char* p = stbi_load(file.c_str(), &out.width, &out.height, &channels, 3);
    if (!p) return false;
    out.rgb.assign(p, p + size_t(out.width) * size_t(out.height) * 3);
    stbi_image_free(p);
    return true;
}

// A part of a picture that must show at least minColours colours (pixels from the top-left corner).
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
    size_t minColours = 2;
};

size_t CountColours(const Picture& pic, const Region& r) {
    std::set<uint32_t> colours;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, pic.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, pic.width); ++x) {
            const unsigned char* c = pic.At(x, y);
            colours.insert(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
        }
    return colours.size();
}

// Not blank, not one flat colour, and as varied as asked, overall and in each region.
int CheckColours(const std::string& file, const Picture& pic, size_t minColours,
                 const std::vector<Region>& regions) {
    size_t colours = CountColours(pic, {0, 0, pic.width, pic.height, 0});
    std::printf("window-smoke: %s is %dx%d with %zu colours\n", file.c_str(), pic.width, pic.height, colours);
    if (colours < 2) {
        std::fprintf(stderr, "window-smoke: the picture is one flat colour\n");
        return 1;
    }
    if (colours < minColours) {
        std::fprintf(stderr, "window-smoke: the picture has fewer than %zu colours\n", minColours);
        return 1;
    }
    int failures = 0;
    for (const Region& r : regions) {
        size_t n = CountColours(pic, r);
        bool ok = n >= r.minColours;
        std::printf("window-smoke: region %d,%d %dx%d has %zu colours, want at least %zu  %s\n", r.x, r.y,
                    r.width, r.height, n, r.minColours, ok ? "ok" : "WRONG");
        failures += !ok;
    }
    return failures ? 1 : 0;
}

int CheckPictureFile(const std::string& file, size_t minColours, const std::vector<Region>& regions) {
    Picture pic;
    if (!ReadPicture(file, pic)) {
        std::fprintf(stderr, "window-smoke: %s is not a readable PNG\n", file.c_str());
        return 1;
    }
    return CheckColours(file, pic, minColours, regions);
}

int CheckPicture(World& world, const std::string& file, bool probes) {
    Picture pic;
    if (!ReadPicture(file, pic)) {
        std::fprintf(stderr, "window-smoke: %s is not a readable PNG\n", file.c_str());
        return 1;
    }
    if (int rc = CheckColours(file, pic, 2, {}); rc != 0) return rc;
    if (!probes) return 0;

    Camera* camera = world.FindObjectOfType<Camera>();
    if (!camera) {
        std::fprintf(stderr, "window-smoke: the scene has no camera to place the probes with\n");
        return 1;
    }
    PixelLayout layout = PixelLayout::For(pic.width, pic.height);
    int failures = 0;
    for (const Probe& probe : kProbes) {
        Entity* e = nullptr;
        for (Entity* root : world.activeScene()->roots)
            if (root->name() == probe.entity) e = root;
        if (!e) {
            std::fprintf(stderr, "window-smoke: the scene lacks the probe entity %s\n", probe.entity);
            ++failures;
            continue;
        }
        Vector3 s = camera->WorldToScreenPoint(e->transform().position());
        int x = int(s.x) + layout.offsetX;
        int y = pic.height - 1 - (int(s.y) + layout.offsetY);
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) {
            std::fprintf(stderr, "window-smoke: probe %s is off the picture\n", probe.entity);
            ++failures;
            continue;
        }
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
    explicit BrokenShaderRoot(const std::filesystem::path& assets)
        : path_(std::filesystem::temp_directory_path() /
                ("murkhold-window-smoke-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_ / "shaders");
        std::ifstream in(assets / "shaders" / "shaders.json");
        nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
        if (table.is_discarded() || !table.contains("shaders")) return;
        table["shaders"].push_back({{"name", "Sprites/Broken"},
                                    {"vertex", "shaders/sprite.vert"},
                                    {"fragment", "shaders/broken.frag"}});
        std::ofstream(path_ / "shaders" / "shaders.json") << table.dump(2);
        std::ofstream(path_ / "shaders" / "broken.frag")
            << "#version 300 es\nvoid main() { this is not GLSL }\n";
    }
    ~BrokenShaderRoot() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void PushKey(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void PushButton(uint8_t button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushFinger(uint32_t type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", utf8);
    SDL_PushEvent(&e);
}

// Stands in for a focused text field: asks for text input in every frame while it is enabled.
class TextFieldStandIn : public Component {
public:
    void Update() override { world().input().RequestTextInput({10, 10, 200, 20}); }
};

// Events pushed into SDL's queue stand in for the devices; each step is one frame of the real loop.
int CheckInput() {
    // The check's window is hidden and never has the focus, where SDL would rightly ignore a pad.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    World world;
    SdlWindow window;
    WindowOptions options;
    options.hidden = true;
    std::string error;
    if (int rc = window.Open(options, error); rc != kWindowOk) {
        std::fprintf(stderr, "window-smoke: cannot open the window: %s\n", error.c_str());
        return rc;
    }
    SdlInput input(window);
    NullAudio audio;
    NullRenderer renderer;
    FrameLoop backend(world, input, audio, renderer, FrameTiming{1.f / 60});
    int failures = 0;
    auto expect = [&](bool ok, const char* what) {
        std::printf("window-smoke: input %-60s %s\n", what, ok ? "ok" : "WRONG");
        failures += !ok;
    };
    const InputState& in = world.input();

    // A tap: down and up between two frames.
    PushKey(SDL_SCANCODE_W, true);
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

    // Fingers: each one is its own touch, in screen pixels with y up; a finger is never also the mouse.
    PushButton(SDL_BUTTON_LEFT, false, 0, 0);
    backend.Frame();
    backend.Frame();
    PushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
    PushFinger(SDL_FINGERDOWN, 9, 0.75f, 0.25f);
    {
        SDL_Event mirrored{};  // what SDL would send for a finger if its mirroring were on
        mirrored.type = SDL_MOUSEBUTTONDOWN;
        mirrored.button.which = SDL_TOUCH_MOUSEID;
        mirrored.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&mirrored);
    }
    backend.Frame();
    const Touch* a = in.FindTouch(7);
    const Touch* b = in.FindTouch(9);
    expect(
        in.touches().size() == 2 && a && b && a->phase == TouchPhase::Began && b->phase == TouchPhase::Began,
        "two fingers land as two touches");
    expect(a && std::abs(a->position.x - 0.25f * float(world.screenWidth)) < 2.f &&
               std::abs(a->position.y - 0.25f * float(world.screenHeight)) < 2.f,
           "a finger a quarter down from the top is three quarters down from y up");
    expect(!in.GetMouseButton(0), "a finger does not press the mouse button");
    PushFinger(SDL_FINGERMOTION, 7, 0.3f, 0.75f);
    PushFinger(SDL_FINGERUP, 9, 0.75f, 0.25f);
    backend.Frame();
    a = in.FindTouch(7);
    b = in.FindTouch(9);
    expect(a && a->phase == TouchPhase::Moved && b && b->phase == TouchPhase::Ended,
           "one finger moves while the other lifts");
    PushFinger(SDL_FINGERUP, 7, 0.3f, 0.75f);
    backend.Frame();
    backend.Frame();
    expect(in.touches().empty(), "lifted fingers are gone a frame later");

    // Text input runs only while a field asks for it.
    expect(!SDL_IsTextInputActive(), "text input is off while no field asks for it");
    auto* field = world.CreateEntity("Field")->AddComponent<TextFieldStandIn>();
    backend.Frame();
    expect(SDL_IsTextInputActive(), "a field asking for text starts text input");
    PushText("Zo\xc3\xab");
    backend.Frame();
    expect(in.typedText() == "Zo\xc3\xab", "typed text arrives as UTF-8");
    field->SetEnabled(false);
    backend.Frame();
    expect(!SDL_IsTextInputActive(), "and stops it once the field lets go");

    // A gamepad plugged in while running, pushed, pressed and pulled out.
    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    pad.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    pad.name = "Smoke pad";
    int device = SDL_JoystickAttachVirtualEx(&pad);
    SDL_Joystick* stick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    expect(stick != nullptr, "a virtual gamepad can be attached");
    if (stick) {
        backend.Frame();
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
        backend.Frame();
        Vector2 move = in.Stick("move"), look = in.Stick("look");
        expect(move.x > 0.99f && std::abs(move.y) < 0.01f, "the left stick pushed right moves right");
        expect(look.y > 0.99f && std::abs(look.x) < 0.01f, "the right stick pushed up looks up");
        expect(in.GetButtonDown("roll"), "A is the roll button");
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
        backend.Frame();
        expect(in.Stick("move") == Vector2{} && in.GetButtonUp("roll"),
               "released: inside the dead zone, button up");
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
        backend.Frame();
        SDL_JoystickClose(stick);
        SDL_JoystickDetachVirtual(device);
        backend.Frame();
        expect(in.Stick("move") == Vector2{}, "pulling the pad out while it is pushed lets the stick go");
    }

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    expect(!backend.Frame(), "closing the window ends the loop");
    return failures ? 1 : 0;
}

// The scene in a window for `frames` frames (3 when 0); with a screenshot path, the last one is written.
int RunSmokeWindow(World& world, WindowOptions options, const std::string& screenshotPath, uint64_t frames) {
    options.hidden = options.hidden || !screenshotPath.empty();
    SdlWindow window;
    std::string error;
    if (int rc = window.Open(options, error); rc != kWindowOk) {
        std::fprintf(stderr, "window-smoke: cannot open the window: %s\n", error.c_str());
        return rc;
    }
    GlesRenderer renderer(window);
    if (!renderer.Init(error)) {
        std::fprintf(stderr, "window-smoke: cannot draw: %s\n", error.c_str());
        return kWindowFailed;
    }
    SdlInput input(window);
    NullAudio audio;
    FrameLoop loop(world, input, audio, renderer, FrameTiming{1.f / 60});
    if (frames == 0) frames = 3;
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        bool goOn = loop.Step();
        if (!screenshotPath.empty() && (frame == frames || !goOn)) {
            if (!renderer.SaveScreenshot(screenshotPath, error)) {
                std::fprintf(stderr, "window-smoke: screenshot failed: %s\n", error.c_str());
                return kWindowFailed;
            }
            return kWindowOk;
        }
        if (!goOn) break;
        loop.Present();
    }
    return kWindowOk;
}

}  // namespace
}  // namespace mh

int main(int argc, char** argv) {
    using namespace mh;
    WindowOptions options;
    std::string scene = "WindowSmoke";
    std::string assets = MURKHOLD_SOURCE_ASSETS;
    bool inputCheck = false;
    std::string checkFile;
    std::string screenshotPath;
    uint64_t frames = 0;
    size_t minColours = 2;
    std::vector<Region> regions;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--input") {
            inputCheck = true;
        } else if (a == "--check" && hasValue) {
            checkFile = argv[++i];
        } else if (a == "--min-colours" && hasValue) {
            minColours = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--region" && i + 5 < argc) {
            Region r;
            r.x = std::atoi(argv[++i]);
            r.y = std::atoi(argv[++i]);
            r.width = std::atoi(argv[++i]);
            r.height = std::atoi(argv[++i]);
            r.minColours = std::strtoull(argv[++i], nullptr, 10);
            regions.push_back(r);
        } else if (a == "--screenshot" && hasValue) {
            screenshotPath = argv[++i];
        } else if (a == "--frames" && hasValue) {
            frames = std::strtoull(argv[++i], nullptr, 10);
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
            std::fprintf(
                stderr,
                "usage: murkhold-window-smoke [--screenshot FILE] [--frames N] [--scene NAME] "
                "[--assets DIR]\n"
                "       murkhold-window-smoke --input\n"
                "       murkhold-window-smoke --check FILE [--min-colours N] [--region X Y W H N]...\n");
            return 2;
        }
    }
    RegisterPlatformTypes(ComponentRegistry::Instance());
    Assets::SetRoots({assets, MURKHOLD_BAKED_ASSETS});
    Random::InitState(1);
    if (!checkFile.empty()) return CheckPictureFile(checkFile, minColours, regions);
    if (inputCheck) return CheckInput();
    std::optional<BrokenShaderRoot> brokenShader;
    if (scene == "WindowSmoke") {
        brokenShader.emplace(assets);
        Assets::SetRoots({brokenShader->path(), assets, MURKHOLD_BAKED_ASSETS});
        std::printf(
            "window-smoke: the scene names a missing sheet, an unknown shader and a broken one on purpose: "
            "the error lines about them are expected\n");
    }

    World world;
    world.LoadScene(scene);
    if (!world.GetScene(scene)) return 1;
    int rc = RunSmokeWindow(world, options, screenshotPath, frames);
    if (rc != kWindowOk || screenshotPath.empty()) return rc;
    return CheckPicture(world, screenshotPath, scene == "WindowSmoke");
}
