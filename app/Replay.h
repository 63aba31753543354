#pragma once
// Recordings of a run and their playback with a check that the run came out the same.
//
// A recording is the run's code, where it began (the scene, the chosen character and name), and for every
// frame what the input devices delivered that differs from what the recording already says: keys, mouse
// buttons, the pointer, the wheel, the pad, fingers, typed text, the actions a script or the bot set, the
// application sent to the background and back, the screen's size and the frame's length. Whatever the
// device (the window's, a script, the bot), the recording reads only what it wrote into the world's input,
// so playback needs none of them. Every second of game time, and at the end, it stores the gameplay
// state's fingerprint (app/StateHash.h) in parts.
//
// Playback puts the recorded input in place of whatever the devices delivered (the window still closes, and
// keeps its size), frame for frame with the recorded frame lengths, so a recording plays the same at any
// frame rate. At each stored fingerprint it compares; the first difference stops it with one line naming
// the frame and the parts that differ. Reaching the end with everything the same: "replay: matched".
//
// The file is plain text, one record a line, written as the run goes (a run cut short leaves a file with
// no end, which playback reports as truncated). Its last line holds a checksum of everything before it.
// Reading is bounded: the file's size is capped before it is read, every line and field is checked as it
// comes, and nothing is sized from a number in the file.

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameLoop.h"
#include "app/StateHash.h"
#include "platform/input/Input.h"

namespace mh {

class World;

// A few hours of play (a whole bot run of every level is about 1 MiB); the events read are capped too, as
// each takes more memory than its line.
inline constexpr size_t kMaxReplayFileBytes = size_t(32) << 20;
inline constexpr size_t kMaxReplayEvents = size_t(2) << 20;
inline constexpr size_t kMaxReplayEventsPerFrame = 512;

// Where a recorded run began.
struct ReplayStart {
    uint64_t seed = 0;
    std::string scene;
    std::string character;  // the chosen character's asset path, or empty
    std::string playerName;
};

// One thing a device delivered in a frame.
struct ReplayEvent {
    enum class Kind : uint8_t {
        FrameSeconds,
        Key,
        Mouse,
        Pointer,
        Wheel,
        Pad,
        TouchDown,
        TouchMove,
        TouchUp,
        Text,
        Button,
        Stick,
        AppPaused,
        Screen
    };
    Kind kind = Kind::Key;
    int a = 0;  // key, mouse button, down, paused, finger, screen width
    int b = 0;  // screen height
    int c = 0;  // screen pixels per texel
    float x = 0, y = 0;
    std::string text;  // typed text, action name
    GamepadState pad;
};

struct ReplayCheck {
    uint64_t frame = 0;
    GameplayStateParts parts;
};

struct ReplayFrame {
    uint64_t frame = 0;
    std::vector<ReplayEvent> events;
};

struct Replay {
    ReplayStart start;
    std::vector<ReplayFrame> frames;  // frames with events, in order
    std::vector<ReplayCheck> checks;  // in order; the last one is the end
    uint64_t lastFrame = 0;

    // Reads a recording. On any fault returns nothing and puts one line in error (naming the file, and the
    // line where the fault is).
    static std::optional<Replay> Load(const std::string& path, std::string& error);
    static std::optional<Replay> Parse(std::string_view text, const std::string& name, std::string& error);
};

// Writes a recording of the frames it sees as the loop's hooks.
class ReplayRecorder final : public FrameHooks {
public:
    // Opens (truncating) the file and writes where the run begins. False, with the reason, if it cannot.
    bool Open(const std::string& path, const ReplayStart& start, std::string& error);
    void BeforePump(World& world) override;
    float BeforeTick(World& world, float frameSeconds) override;
    bool AfterTick(World& world) override;
    // The end: the last frame's fingerprint and the checksum. Nothing more is written after it.
    void Finish(World& world);
    bool open() const { return out_.is_open(); }

private:
    void Line(const std::string& line);
    void Event(uint64_t frame, const ReplayEvent& e);

    std::ofstream out_;
    uint64_t checksum_ = 1469598103934665603ull;
    // What the recording says so far, for comparing with what the devices delivered.
    InputState said_;
    float frameSeconds_ = -1;
    bool appPaused_ = false;
    int screenWidth_ = -1, screenHeight_ = -1, screenScale_ = -1;
    uint64_t writtenFrame_ = 0;
    int64_t lastCheckSecond_ = 0;
    bool finished_ = false;
};

// Plays a recording back as the loop's hooks.
class ReplayPlayer final : public FrameHooks {
public:
    explicit ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}
    void BeforePump(World& world) override;
    float BeforeTick(World& world, float frameSeconds) override;
    bool AfterTick(World& world) override;

    // Done once the last frame was compared, or a difference stopped playback.
    bool done() const { return done_; }
    bool matched() const { return done_ && result_.empty(); }
    // "replay: matched", or the line saying where and how playback parted from the recording; while not
    // done, the line saying the game stopped early.
    std::string ResultLine(const World& world) const;
    uint64_t lastFrame() const { return replay_.lastFrame; }
    // The recorded length of the frame to come.
    float frameSeconds() const { return frameSeconds_; }

private:
    Replay replay_;
    InputState beforeDevices_;
    size_t nextFrame_ = 0, nextCheck_ = 0;
    float frameSeconds_ = 1.f / 60;
    GamepadState pad_;
    bool done_ = false;
    std::string result_;
};

}  // namespace mh
