/*
 * Records the input of a run as lines of text and plays it back, comparing fingerprints of the
 * game state on the way. ReplayRecorder writes only what changed since the last frame, next to
 * periodic state checks, and Finish closes the text with an end record and a checksum. Parse turns
 * that text back into frames of events and a list of checks, refusing the whole recording at the
 * first fault. ReplayPlayer feeds those events to the world before each tick and compares the
 * checks after it. Both sides need BeforePump, BeforeTick and AfterTick called in that order each
 * frame, and the recorder needs Open before them and Finish after.
 */
#include "app/Replay.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "flow/RunCode.h"
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {

// Parse wants this line exactly, number included, so changing it makes the existing recordings
// unreadable.
constexpr std::string_view kFirstLine = "murkhold replay 1";
// Frames beyond this are no run anyone played (about 580 years at 60 a second).
constexpr uint64_t kMaxFrame = uint64_t(1) << 40;
// Counts decoded bytes; ParseHexText allows twice as many characters, 8192, because each byte
// takes two digits.
constexpr size_t kMaxTextBytes = 4096;

// FNV-1a: xor first, then multiply, wrapping at 64 bits. The running hash comes in as h, so
// hashing line by line gives the same result as hashing the joined text at once. The recorder
// relies on that to match the single pass in Parse.
uint64_t Fnv(uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Writes the bits of the float, not its decimal value, so reading it back gives exactly the same
// number: 1.0 becomes 3f800000.
std::string Hex32(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<uint32_t>(v));
    return text;
}

// Leading zeros keep the width at 16 digits, which ParseParts and the checksum test both insist
// on.
std::string Hex64(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)v);
    return text;
}

// Text as hexadecimal bytes ("-" for none), so names and typed text never break a line apart.
std::string HexText(std::string_view text) {
    // An empty word would vanish when Words splits the line and shift the fields after it, so a
    // dash stands in.
    if (text.empty()) return "-";
    std::string out;
    char pair[4];
    for (unsigned char c : text) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        out += pair;
    }
    return out;
}

// Gives eight words: six floats, the button mask and the connected flag. Parse reads them by
// position, so the order here and there must stay the same.
std::string PadText(const GamepadState& p) {
    // One bit per button, by index: with buttons 0 and 3 held the mask is 1 + 8 = 9.
    uint32_t buttons = 0;
    for (size_t b = 0; b < p.buttons.size(); ++b)
        if (p.buttons[b]) buttons |= 1u << b;
    return Hex32(p.leftStick.x) + " " + Hex32(p.leftStick.y) + " " + Hex32(p.rightStick.x) + " " +
           Hex32(p.rightStick.y) + " " + Hex32(p.leftTrigger) + " " + Hex32(p.rightTrigger) + " " +
           std::to_string(buttons) + " " + (p.connected ? "1" : "0");
}

// Compares exactly, with no tolerance, so the smallest stick movement counts as a change and gets
// recorded.
bool SamePad(const GamepadState& a, const GamepadState& b) {
    return a.leftStick == b.leftStick && a.rightStick == b.rightStick && a.leftTrigger == b.leftTrigger &&
           a.rightTrigger == b.rightTrigger && a.buttons == b.buttons && a.connected == b.connected;
}

// The words of one line, at most `max` of them (more is a fault the caller reports).
std::vector<std::string_view> Words(std::string_view line, size_t max) {
    std::vector<std::string_view> words;
    size_t i = 0;
    // The test lets one word beyond max through on purpose: with max 12 a long line returns 13
    // words, which tells the caller it was too long without splitting the rest.
    while (i < line.size() && words.size() <= max) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t from = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > from) words.push_back(line.substr(from, i - from));
    }
    return words;
}

// The number must fill the whole word: "12x", an empty word, a minus sign or a value too big for
// 64 bits all fail. After a failure out may still have been written, so callers must go by the
// result.
bool ParseU64(std::string_view w, uint64_t& out, int base = 10) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out, base);
    return ec == std::errc() && p == w.data() + w.size() && !w.empty();
}

// Same rule as ParseU64, but a leading minus is accepted, since finger ids are signed.
bool ParseI64(std::string_view w, int64_t& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size() && !w.empty();
}

// Reverses Hex32. Exactly eight digits are needed, so the value fits 32 bits before the cast, and
// infinities and NaN are refused so that they can't reach the game's input.
bool ParseFloatBits(std::string_view w, float& out) {
    uint64_t bits = 0;
    if (w.size() != 8 || !ParseU64(w, bits, 16)) return false;
    out = std::bit_cast<float>(uint32_t(bits));
    return std::isfinite(out);
}

// Reverses HexText: "-" gives an empty string and "6d6f" gives "mo". Callers that need some text
// must test for empty themselves.
bool ParseHexText(std::string_view w, std::string& out) {
    out.clear();
    if (w == "-") return true;
    if (w.size() % 2 != 0 || w.size() > 2 * kMaxTextBytes) return false;
    for (size_t i = 0; i < w.size(); i += 2) {
        uint64_t byte = 0;
        if (!ParseU64(w.substr(i, 2), byte, 16)) return false;
        out += char(byte);
    }
    return true;
}

bool ParseFlag(std::string_view w, int& out) {
    if (w != "0" && w != "1") return false;
    out = w == "1";
    return true;
}

// Reads one 16-digit word per part, starting at index from. The count must match exactly, so
// adding or removing a part makes older check records unreadable.
bool ParseParts(const std::vector<std::string_view>& words, size_t from, GameplayStateParts& parts) {
    if (words.size() != from + parts.values.size()) return false;
    for (size_t i = 0; i < parts.values.size(); ++i)
        if (words[from + i].size() != 16 || !ParseU64(words[from + i], parts.values[i], 16)) return false;
    return true;
}

// What a, b, c, x, y and text hold depends on the kind; the meanings used here must agree with
// Event, Parse and the player's BeforeTick.
ReplayEvent Ev(ReplayEvent::Kind kind, int a = 0, int b = 0, int c = 0, float x = 0, float y = 0,
               std::string text = {}) {
    ReplayEvent e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.c = c;
    e.x = x;
    e.y = y;
    e.text = std::move(text);
    return e;
}

// Each value brings its own leading space, so the result goes straight after the frame number.
std::string PartsText(const GameplayStateParts& parts) {
    std::string out;
    for (uint64_t v : parts.values)
        out += " " + Hex64(v);
    return out;
}

}  // namespace

// --- Reading --------------------------------------------------------------------------------------------

std::optional<Replay> Replay::Load(const std::string& path, std::string& error) {
    std::string bytes, why;
    // Both failures leave their reason in error and return nothing; the size limit keeps a huge
    // file from being loaded whole.
    switch (ReadFileBytes(path, kMaxReplayFileBytes, bytes, why)) {
        case FileReadStatus::Read:
            break;
        case FileReadStatus::Missing:
            error = "replay " + path + " does not exist";
            return std::nullopt;
        case FileReadStatus::Unreadable:
            error = "replay " + path + " cannot be read: " + why;
            return std::nullopt;
    }
    return Parse(bytes, path, error);
}

std::optional<Replay> Replay::Parse(std::string_view text, const std::string& name, std::string& error) {
    const std::string where = "replay " + name;
    // The newline is checked as well, or a first line that merely begins the same way, such as one
    // ending in 12, would pass. The size test comes before the index for the same reason of
    // bounds.
    if (!text.starts_with(kFirstLine) || text.size() <= kFirstLine.size() ||
        text[kFirstLine.size()] != '\n') {
        error = where + " is not a murkhold replay";
        return std::nullopt;
    }
    // The checksum line comes last and covers every byte before it; without it the recording was cut
    // short, and with a wrong one something in it changed.
    size_t lastStart = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
    std::string_view body = text.substr(0, lastStart == std::string_view::npos ? 0 : lastStart + 1);
    std::string_view last = text.substr(body.size());
    // Passing both tests means at least five characters, which the cut around the checksum word
    // further down depends on.
    bool ended = last.starts_with("sum ") && last.ends_with("\n");
    Replay replay;
    bool haveCode = false, haveStart = false, haveEnd = false;
    // Points into replay.frames, whose elements can move when it grows, so it is set again right
    // after each push.
    ReplayFrame* frame = nullptr;
    uint64_t lastFrameSeen = 0;
    size_t events = 0;
    auto fault = [&](size_t line, const std::string& what) {
        error = where + ": line " + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    // Without a checksum line the whole text is still walked, so that the error can name the last
    // frame reached or a faulty line before it.
    std::string_view rest = ended ? body : text;
    size_t lineNumber = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;  // a last line cut in the middle
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        ++lineNumber;
        // The first line was matched above; it is only counted here so that reported numbers fit
        // the file.
        if (lineNumber == 1) continue;
        if (haveEnd) return fault(lineNumber, "something follows the end");
        // A check uses two words plus one per state part, so the limit of 12 leaves room for ten
        // parts. More parts need a higher limit.
        std::vector<std::string_view> w = Words(line, 12);
        if (w.empty() || w.size() > 12) return fault(lineNumber, "not a record");
        std::string_view tag = w[0];
        if (tag == "code") {
            if (w.size() != 2 || haveCode) return fault(lineNumber, "a wrong run code record");
            std::string why;
            std::optional<RunCode> code = RunCode::Parse(w[1], why);
            if (!code) return fault(lineNumber, why);
            // A run is only replayed on the content version it was recorded on, and this error
            // names both versions instead of a line.
            if (code->contentVersion != kContentVersion) {
                error = where + " was recorded on content version " + std::to_string(code->contentVersion) +
                        "; this game plays content version " + std::to_string(kContentVersion);
                return std::nullopt;
            }
            replay.start.seed = code->seed;
            haveCode = true;
            continue;
        }
        if (tag == "start") {
            // The scene must have a name, while the character and the player name may be empty,
            // written as a dash.
            if (w.size() != 4 || haveStart || !ParseHexText(w[1], replay.start.scene) ||
                !ParseHexText(w[2], replay.start.character) || !ParseHexText(w[3], replay.start.playerName) ||
                replay.start.scene.empty())
                return fault(lineNumber, "a wrong start record");
            haveStart = true;
            continue;
        }
        if (!haveCode || !haveStart) return fault(lineNumber, "frames before the run's code and start");
        // Words never yields an empty word, so the first character exists. Frame numbers start at
        // 1 and must strictly rise; gaps are normal, because a frame without events has no record.
        if (tag[0] == '@') {
            uint64_t f = 0;
            if (w.size() != 1 || !ParseU64(tag.substr(1), f) || f == 0 || f > kMaxFrame || f <= lastFrameSeen)
                return fault(lineNumber, "a frame number out of order");
            lastFrameSeen = f;
            replay.frames.push_back({f, {}});
            frame = &replay.frames.back();
            continue;
        }
        if (tag == "c" || tag == "end") {
            ReplayCheck check;
            // A check follows the events of its frame, so it may share that frame's number but not
            // lie before it. Two "c" records can't share a frame, yet "end" may repeat the last
            // one: if a periodic check falls on frame 600 and the run finishes there, both say
            // 600.
            if (w.size() < 2 || !ParseU64(w[1], check.frame) || check.frame < lastFrameSeen ||
                check.frame > kMaxFrame ||
                (!replay.checks.empty() && (check.frame < replay.checks.back().frame ||
                                            (tag == "c" && check.frame == replay.checks.back().frame))) ||
                !ParseParts(w, 2, check.parts))
                return fault(lineNumber, "a wrong state check");
            // The end record is stored as a check too, so the state at the last frame can be
            // compared like the others.
            replay.checks.push_back(check);
            if (tag == "end") {
                haveEnd = true;
                replay.lastFrame = check.frame;
            }
            continue;
        }
        // Events carry no frame number of their own; they belong to the latest "@" record.
        if (!frame) return fault(lineNumber, "an event outside a frame");
        ReplayEvent e;
        bool ok = false;
        using K = ReplayEvent::Kind;
        int64_t finger = 0;
        if (tag == "t") {
            e.kind = K::FrameSeconds;
            // A frame may last from zero to one second.
            ok = w.size() == 2 && ParseFloatBits(w[1], e.x) && e.x >= 0 && e.x <= 1;
        } else if (tag == "k") {
            e.kind = K::Key;
            // With the wrong number of words the key becomes None, which fails the next test
            // before w[2] is read.
            Key key = w.size() == 3 ? KeyFromName(w[1]) : Key::None;
            e.a = int(key);
            ok = key != Key::None && ParseFlag(w[2], e.b);
        } else if (tag == "m") {
            e.kind = K::Mouse;
            uint64_t b = 0;
            // The button index is checked while still 64 bits wide, before it is narrowed to int.
            ok =
                w.size() == 3 && ParseU64(w[1], b) && b < uint64_t(kMouseButtonCount) && ParseFlag(w[2], e.b);
            e.a = int(b);
        } else if (tag == "p" || tag == "w") {
            e.kind = tag == "p" ? K::Pointer : K::Wheel;
            ok = w.size() == 3 && ParseFloatBits(w[1], e.x) && ParseFloatBits(w[2], e.y);
        } else if (tag == "g") {
            e.kind = K::Pad;
            float v[6];
            uint64_t buttons = 0;
            int connected = 0;
            // The word count comes first and the loop stops at the first bad float, so no missing
            // word is read.
            ok = w.size() == 9;
            for (int i = 0; ok && i < 6; ++i)
                ok = ParseFloatBits(w[size_t(i) + 1], v[i]);
            // A mask with a bit beyond the last button is refused: with n buttons the largest
            // value allowed is 2^n - 1.
            ok = ok && ParseU64(w[7], buttons) && buttons < (uint64_t(1) << e.pad.buttons.size()) &&
                 ParseFlag(w[8], connected);
            if (ok) {
                e.pad.leftStick = {v[0], v[1]};
                e.pad.rightStick = {v[2], v[3]};
                e.pad.leftTrigger = v[4];
                e.pad.rightTrigger = v[5];
                for (size_t b = 0; b < e.pad.buttons.size(); ++b)
                    e.pad.buttons[b] = (buttons >> b) & 1u;
                e.pad.connected = connected;
            }
        } else if (tag == "td" || tag == "tm" || tag == "tu") {
            e.kind = tag == "td" ? K::TouchDown : tag == "tm" ? K::TouchMove : K::TouchUp;
            ok = w.size() == 4 && ParseI64(w[1], finger) && ParseFloatBits(w[2], e.x) &&
                 ParseFloatBits(w[3], e.y);
            // The id travels as text because the event's number fields are an int or a float,
            // which can't hold every 64-bit id. The player turns it back into a number.
            e.text = std::to_string(finger);
        } else if (tag == "x") {
            e.kind = K::Text;
            ok = w.size() == 2 && ParseHexText(w[1], e.text) && !e.text.empty();
        } else if (tag == "b") {
            e.kind = K::Button;
            ok = w.size() == 3 && ParseHexText(w[1], e.text) && !e.text.empty() && ParseFlag(w[2], e.a);
        } else if (tag == "s") {
            e.kind = K::Stick;
            ok = w.size() == 4 && ParseHexText(w[1], e.text) && !e.text.empty() &&
                 ParseFloatBits(w[2], e.x) && ParseFloatBits(w[3], e.y);
        } else if (tag == "a") {
            e.kind = K::AppPaused;
            ok = w.size() == 2 && ParseFlag(w[1], e.a);
        } else if (tag == "z") {
            e.kind = K::Screen;
            uint64_t width = 0, height = 0, scale = 0;
            // The ranges keep the later casts to int exact and rule out a screen of zero size or
            // scale.
            ok = w.size() == 4 && ParseU64(w[1], width) && ParseU64(w[2], height) && ParseU64(w[3], scale) &&
                 width >= 1 && width <= 16384 && height >= 1 && height <= 16384 && scale >= 1 && scale <= 64;
            e.a = int(width);
            e.b = int(height);
            e.c = int(scale);
        } else {
            return fault(lineNumber, "an unknown record " + std::string(tag.substr(0, 16)));
        }
        if (!ok) return fault(lineNumber, "a wrong " + std::string(tag) + " record");
        // Two limits apply, one for a single frame and one for the whole recording, so memory
        // stays bounded whatever the text holds.
        if (frame->events.size() >= kMaxReplayEventsPerFrame || ++events > kMaxReplayEvents)
            return fault(lineNumber, "more events than any device delivers");
        frame->events.push_back(std::move(e));
    }
    // Both endings are needed: the "end" record gives the last frame and the "sum" line proves the
    // text is whole.
    if (!ended || !haveEnd) {
        error = where + " is truncated: it stops after frame " + std::to_string(lastFrameSeen) +
                " without its end";
        return std::nullopt;
    }
    uint64_t sum = 0;
    // Drops the four characters of "sum " in front and the newline behind.
    std::string_view sumWord = last.substr(4, last.size() - 5);
    // The checksum is compared last, so a changed byte that breaks a record is reported with its
    // line. A change that still reads as valid records is caught here. The starting value must
    // equal the one the recorder's checksum_ begins with.
    if (sumWord.size() != 16 || !ParseU64(sumWord, sum, 16) || sum != Fnv(1469598103934665603ull, body)) {
        error = where + " is damaged: its checksum does not match its contents";
        return std::nullopt;
    }
    return replay;
}

// --- Recording ------------------------------------------------------------------------------------------

bool ReplayRecorder::Open(const std::string& path, const ReplayStart& start, std::string& error) {
    // Empties an existing file at this path before anything is written.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + path;
        return false;
    }
    Line(std::string(kFirstLine));
    // Code and start must come before any frame record, as Parse refuses frames without them.
    Line("code " + RunCodeText(start.seed));
    Line("start " + HexText(start.scene) + " " + HexText(start.character) + " " + HexText(start.playerName));
    out_.flush();
    return true;
}

void ReplayRecorder::Line(const std::string& line) {
    // Makes every write after Finish, or without a successful Open, do nothing.
    if (finished_ || !out_.is_open()) return;
    std::string full = line + "\n";
    // The newline is hashed too, because the body that Parse hashes contains it.
    checksum_ = Fnv(checksum_, full);
    out_ << full;
}

void ReplayRecorder::Event(uint64_t frame, const ReplayEvent& e) {
    // The frame record is written when the first event of a frame arrives, so a frame where
    // nothing changes costs no bytes. Events must arrive in rising frame order for Parse to accept
    // them.
    if (frame != writtenFrame_) {
        Line("@" + std::to_string(frame));
        writtenFrame_ = frame;
    }
    using K = ReplayEvent::Kind;
    switch (e.kind) {
        case K::FrameSeconds:
            Line("t " + Hex32(e.x));
            break;
        case K::Key:
            Line("k " + std::string(KeyName(Key(e.a))) + " " + std::to_string(e.b));
            break;
        case K::Mouse:
            Line("m " + std::to_string(e.a) + " " + std::to_string(e.b));
            break;
        case K::Pointer:
            Line("p " + Hex32(e.x) + " " + Hex32(e.y));
            break;
        case K::Wheel:
            Line("w " + Hex32(e.x) + " " + Hex32(e.y));
            break;
        case K::Pad:
            Line("g " + PadText(e.pad));
            break;
        case K::TouchDown:
        case K::TouchMove:
        case K::TouchUp: {
            const char* tag = e.kind == K::TouchDown ? "td " : e.kind == K::TouchMove ? "tm " : "tu ";
            // Here e.text is a decimal finger id, not free text, so it goes out without
            // hexadecimal.
            Line(tag + e.text + " " + Hex32(e.x) + " " + Hex32(e.y));
            break;
        }
        case K::Text:
            Line("x " + HexText(e.text));
            break;
        case K::Button:
            Line("b " + HexText(e.text) + " " + std::to_string(e.a));
            break;
        case K::Stick:
            Line("s " + HexText(e.text) + " " + Hex32(e.x) + " " + Hex32(e.y));
            break;
        case K::AppPaused:
            Line("a " + std::to_string(e.a));
            break;
        case K::Screen:
            Line("z " + std::to_string(e.a) + " " + std::to_string(e.b) + " " + std::to_string(e.c));
            break;
    }
}

void ReplayRecorder::BeforePump(World& /*world*/) {
    // said_ holds the input as the recording has told it so far. It has to move to a new frame
    // along with the real input, or the comparisons in BeforeTick would be against stale state.
    said_.BeginFrame();
}

float ReplayRecorder::BeforeTick(World& world, float frameSeconds) {
    if (finished_) return frameSeconds;
    // The tick about to run has the number after the current count. The player adds the same 1, so
    // events land on the tick they were recorded for.
    const uint64_t frame = world.time().frameCount + 1;
    const InputState& in = world.input();
    using K = ReplayEvent::Kind;
    // Like the blocks below, this writes only on a change and remembers the new value; the player
    // keeps using the last one it read.
    if (frameSeconds != frameSeconds_) {
        frameSeconds_ = frameSeconds;
        Event(frame, Ev(K::FrameSeconds, 0, 0, 0, frameSeconds));
    }
    if (world.screenWidth != screenWidth_ || world.screenHeight != screenHeight_ ||
        world.screenPixelsPerTexel != screenScale_) {
        screenWidth_ = world.screenWidth;
        screenHeight_ = world.screenHeight;
        screenScale_ = world.screenPixelsPerTexel;
        Event(frame, Ev(K::Screen, screenWidth_, screenHeight_, screenScale_));
    }
    if (world.applicationPaused() != appPaused_) {
        appPaused_ = world.applicationPaused();
        Event(frame, Ev(K::AppPaused, appPaused_));
    }
    for (size_t k = 1; k < size_t(Key::Count); ++k) {
        // A key held for 100 frames therefore gives two records, one when it goes down and one
        // when it comes up.
        if (in.GetKey(Key(k)) == said_.GetKey(Key(k))) continue;
        said_.SetKey(Key(k), in.GetKey(Key(k)));
        Event(frame, Ev(K::Key, int(k), in.GetKey(Key(k))));
    }
    for (int b = 0; b < kMouseButtonCount; ++b) {
        if (in.GetMouseButton(b) == said_.GetMouseButton(b)) continue;
        said_.SetMouseButton(b, in.GetMouseButton(b));
        Event(frame, Ev(K::Mouse, b, in.GetMouseButton(b)));
    }
    if (!(in.pointerPosition() == said_.pointerPosition())) {
        said_.SetPointerPosition(in.pointerPosition());
        Event(frame, Ev(K::Pointer, 0, 0, 0, in.pointerPosition().x, in.pointerPosition().y));
    }
    for (const Touch& t : in.touches()) {
        const Touch* known = said_.FindTouch(t.fingerId);
        std::string id = std::to_string(t.fingerId);
        // A finger that is new, or whose earlier touch has ended, starts a fresh touch.
        if (!known || known->phase == TouchPhase::Ended) {
            said_.TouchDown(t.fingerId, t.position);
            Event(frame, Ev(K::TouchDown, 0, 0, 0, t.position.x, t.position.y, id));
        } else if (!(known->position == t.position)) {
            said_.TouchMove(t.fingerId, t.position);
            Event(frame, Ev(K::TouchMove, 0, 0, 0, t.position.x, t.position.y, id));
        }
        // Tested apart from the branches above, so a tap that begins and ends within one frame
        // yields both a down and an up.
        if (t.phase == TouchPhase::Ended) {
            said_.TouchUp(t.fingerId, t.position);
            Event(frame, Ev(K::TouchUp, 0, 0, 0, t.position.x, t.position.y, id));
        }
    }
    // Fingers that vanished without an Ended phase get their lift here, at the last known
    // position; otherwise they would stay down during playback. Looping over a copy keeps the walk
    // valid whatever TouchUp does to the list.
    for (const Touch& t : std::vector<Touch>(said_.touches()))
        if (t.phase != TouchPhase::Ended && !in.FindTouch(t.fingerId)) {
            said_.TouchUp(t.fingerId, t.position);
            Event(frame, Ev(K::TouchUp, 0, 0, 0, t.position.x, t.position.y, std::to_string(t.fingerId)));
        }
    // Typed text and wheel turns are amounts for this frame, not lasting states, so they are
    // written whenever present instead of being compared.
    if (!in.typedText().empty()) {
        said_.AddTypedText(in.typedText());
        Event(frame, Ev(K::Text, 0, 0, 0, 0, 0, in.typedText()));
    }
    if (in.wheelDelta().SqrMagnitude() > 0) {
        said_.AddWheel(in.wheelDelta());
        Event(frame, Ev(K::Wheel, 0, 0, 0, in.wheelDelta().x, in.wheelDelta().y));
    }
    for (std::string_view name : in.ActionNames()) {
        // Only the script's share of each action is recorded, since keys, mouse and pad have
        // records of their own.
        bool held = in.GetButtonFrom(name, InputSource::Script);
        if (held != said_.GetButtonFrom(name, InputSource::Script)) {
            said_.SetButton(name, held, InputSource::Script);
            Event(frame, Ev(K::Button, held, 0, 0, 0, 0, std::string(name)));
        }
        Vector2 stick = in.StickFrom(name, InputSource::Script);
        if (!(stick == said_.StickFrom(name, InputSource::Script))) {
            said_.SetStick(name, stick, InputSource::Script);
            Event(frame, Ev(K::Stick, 0, 0, 0, stick.x, stick.y, std::string(name)));
        }
    }
    if (!SamePad(in.gamepad(), said_.gamepad())) {
        said_.SetGamepad(in.gamepad());
        ReplayEvent pad = Ev(K::Pad);
        pad.pad = in.gamepad();
        Event(frame, pad);
    }
    return frameSeconds;
}

bool ReplayRecorder::AfterTick(World& world) {
    const int64_t second = int64_t(std::floor(world.time().time));
    // At most one check per second of game time: going from 2.99 to 3.01 writes one, and a jump
    // from 3.9 to 6.1 also writes just one. While game time stands still, none are added.
    if (second > lastCheckSecond_) {
        lastCheckSecond_ = second;
        Line("c " + std::to_string(world.time().frameCount) + PartsText(GameplayStateFingerprint(world)));
        // Hands over the lines so far, so a run that breaks off loses little of its recording.
        out_.flush();
    }
    return true;
}

void ReplayRecorder::Finish(World& world) {
    if (finished_ || !out_.is_open()) return;
    // The end goes through Line and is covered by the checksum. The sum line is written directly,
    // because it can't include itself.
    Line("end " + std::to_string(world.time().frameCount) + PartsText(GameplayStateFingerprint(world)));
    out_ << "sum " << Hex64(checksum_) << "\n";
    out_.flush();
    out_.close();
    // Set last, since Line refuses to write once it is true; a second Finish then returns at once.
    finished_ = true;
}

// --- Playback -------------------------------------------------------------------------------------------

void ReplayPlayer::BeforePump(World& world) {
    // Keeps the input as it stood before the devices are read, for BeforeTick to go back to.
    beforeDevices_ = world.input();
}

float ReplayPlayer::BeforeTick(World& world, float /*frameSeconds*/) {
    // What the devices delivered gives way to what was recorded.
    world.input() = beforeDevices_;
    InputState& in = world.input();
    const uint64_t frame = world.time().frameCount + 1;
    using K = ReplayEvent::Kind;
    // Only an exact match moves on to the next recorded frame. Playback must therefore start from
    // the same frame count as the recording; an entry whose number had already passed would hold
    // up all those after it.
    if (nextFrame_ < replay_.frames.size() && replay_.frames[nextFrame_].frame == frame) {
        for (const ReplayEvent& e : replay_.frames[nextFrame_].events) {
            int64_t finger = 0;
            if (e.kind == K::TouchDown || e.kind == K::TouchMove || e.kind == K::TouchUp)
                std::from_chars(e.text.data(), e.text.data() + e.text.size(), finger);
            switch (e.kind) {
                case K::FrameSeconds:
                    // Stays in force until another "t" record replaces it, as the recorder writes
                    // the length only when it changes.
                    frameSeconds_ = e.x;
                    break;
                case K::Key:
                    in.SetKey(Key(e.a), e.b != 0);
                    break;
                case K::Mouse:
                    in.SetMouseButton(e.a, e.b != 0);
                    break;
                case K::Pointer:
                    in.SetPointerPosition({e.x, e.y});
                    break;
                case K::Wheel:
                    in.AddWheel({e.x, e.y});
                    break;
                case K::Pad:
                    // Only stored here; it is applied once the frame's events are through, and
                    // again on later frames without a pad record.
                    pad_ = e.pad;
                    break;
                case K::TouchDown:
                    in.TouchDown(finger, {e.x, e.y});
                    break;
                case K::TouchMove:
                    in.TouchMove(finger, {e.x, e.y});
                    break;
                case K::TouchUp:
                    in.TouchUp(finger, {e.x, e.y});
                    break;
                case K::Text:
                    in.AddTypedText(e.text);
                    break;
                case K::Button:
                    in.SetButton(e.text, e.a != 0, InputSource::Script);
                    break;
                case K::Stick:
                    in.SetStick(e.text, {e.x, e.y}, InputSource::Script);
                    break;
                case K::AppPaused:
                    world.SetApplicationPaused(e.a != 0);
                    break;
                case K::Screen:
                    world.screenWidth = e.a;
                    world.screenHeight = e.b;
                    world.screenPixelsPerTexel = e.c;
                    break;
            }
        }
        ++nextFrame_;
    }
    in.SetGamepad(pad_);
    // The caller's own frame length is ignored in favour of the recorded one, so game time
    // advances as it did in the recording.
    return frameSeconds_;
}

bool ReplayPlayer::AfterTick(World& world) {
    if (done_) return false;
    const uint64_t frame = world.time().frameCount;
    // Passes over checks for earlier frames, so the next comparison is either for this frame or
    // still ahead.
    while (nextCheck_ < replay_.checks.size() && replay_.checks[nextCheck_].frame < frame)
        ++nextCheck_;
    if (nextCheck_ < replay_.checks.size() && replay_.checks[nextCheck_].frame == frame) {
        GameplayStateParts now = GameplayStateFingerprint(world);
        const GameplayStateParts& then = replay_.checks[nextCheck_].parts;
        // The first difference ends playback, since later frames would build on a state that has
        // already drifted.
        if (!(now == then)) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.2f", world.time().time);
            result_ = "replay: differs at frame " + std::to_string(frame) + " (" + seconds +
                      " s of game time): " + now.Differences(then);
            done_ = true;
            return false;
        }
        ++nextCheck_;
    }
    // Comes after the comparison, so the check stored by the end record for this frame has been
    // made before playback stops.
    if (frame >= replay_.lastFrame) {
        done_ = true;
        return false;
    }
    return true;
}

std::string ReplayPlayer::ResultLine(const World& world) const {
    // Three outcomes: stopped before the recording's end, matched, or the difference noted by
    // AfterTick. An empty result_ counts as a match only once done_ is set.
    if (!done_)
        return "replay: the game stopped at frame " + std::to_string(world.time().frameCount) +
               ", before the recording's last frame " + std::to_string(replay_.lastFrame);
    return result_.empty() ? "replay: matched" : result_;
}

}  // namespace mh
