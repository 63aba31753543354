/*
 * Writes a run's save point as keyed lines closed by a checksum, and reads it back within fixed
 * limits. RunSaveText and ParseRunSave mirror each other, so a line added to one needs its match
 * in the other. ParseRunSave tests the checksum first, then fills a point line by line and hands
 * it out whole or not at all. WriteRunSave and LoadRunSave put the file around these two, and
 * LoadRunSave tries to rename a save it cannot use, so that the next start does not meet it again.
 */
#include "flow/RunSave.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "flow/RunCode.h"
#include "platform/persistence/DataFolder.h"
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/Log.h"

namespace mh {

namespace {

constexpr std::string_view kFirstLine = "murkhold run save 1";
constexpr size_t kMaxWeapons = 64;
constexpr size_t kMaxRooms = 1024;
constexpr size_t kMaxNameBytes = 512;

// Writer and reader share this, so changing either number makes every save already on disk fail
// its checksum.
uint64_t Fnv(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Sixteen digits with leading zeros and no 0x, which from_chars would not read in base 16.
std::string Hex64(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)v);
    return text;
}

// The number has to fill the whole word: "12x" stops at the x and fails, as do an empty word, a
// leading space and a value too large for T. After a failure out may still have changed, as it
// does to 12 here.
template <class T>
bool Whole(std::string_view w, T& out, int base = 10) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out, base);
    return ec == std::errc() && p == w.data() + w.size() && !w.empty();
}

// A name as it may stand in a line: printable, no spaces, not too long.
bool PlainName(std::string_view name) {
    // A space would shift the fields of a weapon line and a line break would start a new line, so
    // neither may be in a name.
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    for (unsigned char c : name)
        if (c <= ' ' || c >= 127) return false;
    return true;
}

}  // namespace

std::filesystem::path RunSavePath() {
    return std::filesystem::path(DataFolder()) / kRunSaveFileName;
}

// Names are written as they stand and lists at full length, so a point reads back only if its
// names satisfy PlainName and its lists keep to kMaxWeapons and kMaxRooms.
std::string RunSaveText(const RunSavePoint& p) {
    std::string t(kFirstLine);
    t += "\n";
    t += "code " + RunCode{p.seed, p.contentVersion}.Text() + "\n";
    t += "level " + std::to_string(p.level) + "\n";
    t += "score " + std::to_string(p.score) + "\n";
    t += "multiplier " + std::to_string(p.multiplier) + "\n";
    t += "health " + std::to_string(p.health) + "\n";
    t += "daily " + std::string(p.daily ? "1" : "0") + "\n";
    t += "active " + std::to_string(p.activeWeapon) + "\n";
    for (const RunSavedWeapon& w : p.weapons)
        t += "weapon " + w.weapon + " " + std::to_string(w.clip) + " " + std::to_string(w.total) + "\n";
    for (const std::string& room : p.clearedRooms)
        t += "cleared " + room + "\n";
    t += "streams";
    for (uint64_t s : p.streams)
        t += " " + Hex64(s);
    t += "\n";
    // The sum covers everything up to and including the line break after the streams. t itself is
    // not changed here, so the word "sum" stays out of it.
    return t + "sum " + Hex64(Fnv(t)) + "\n";
}

std::optional<RunSavePoint> ParseRunSave(std::string_view text, std::string& error) {
    if (!text.starts_with(kFirstLine) || text.size() <= kFirstLine.size() ||
        text[kFirstLine.size()] != '\n') {
        error = "it is not a murkhold run save";
        return std::nullopt;
    }
    // Starting at size - 2 steps over the final line break and finds the one before the last line.
    // With a single line there is none: body is then empty and the text fails as having no sum
    // line.
    size_t lastStart = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
    std::string_view body = text.substr(0, lastStart == std::string_view::npos ? 0 : lastStart + 1);
    std::string_view last = text.substr(body.size());
    uint64_t sum = 0;
    if (!last.starts_with("sum ") || !last.ends_with("\n") ||
        !Whole(last.substr(4, last.size() - 5), sum, 16) || sum != Fnv(body)) {
        error = "its checksum does not match its contents";
        return std::nullopt;
    }
    RunSavePoint p;
    bool code = false, level = false, streams = false;
    // Body holds at least the first line and its break by now: an empty one would have left the
    // first line where "sum " has to stand.
    std::string_view rest = body.substr(kFirstLine.size() + 1);
    int lineNumber = 1;
    while (!rest.empty()) {
        // Body ends with a line break, so end is always found. Without that, end + 1 would wrap to
        // 0 and the loop would never finish.
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        ++lineNumber;
        size_t space = line.find(' ');
        std::string_view key = line.substr(0, space);
        std::string_view value =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        bool ok = true;
        if (key == "code") {
            std::string why;
            std::optional<RunCode> c = RunCode::Parse(value, why);
            ok = c.has_value();
            // Returns at once, so the message names the two versions instead of a wrong line.
            if (ok && c->contentVersion != kContentVersion) {
                error = "it was saved on content version " + std::to_string(c->contentVersion) +
                        "; this game plays content version " + std::to_string(kContentVersion);
                return std::nullopt;
            }
            if (ok) {
                p.seed = c->seed;
                p.contentVersion = c->contentVersion;
                code = true;
            }
        } else if (key == "level") {
            ok = Whole(value, p.level) && p.level >= 0 && p.level < 1000;
            level = ok;
        } else if (key == "score") {
            ok = Whole(value, p.score) && p.score >= 0;
        } else if (key == "multiplier") {
            ok = Whole(value, p.multiplier) && p.multiplier >= 1 && p.multiplier <= 1000;
        } else if (key == "health") {
            ok = Whole(value, p.health) && p.health >= 0;
        } else if (key == "daily") {
            ok = value == "0" || value == "1";
            p.daily = value == "1";
        } else if (key == "active") {
            // The upper bound is the cap on the list, since RunSaveText puts the weapon lines
            // after this one and their number is not known yet.
            ok = Whole(value, p.activeWeapon) && p.activeWeapon >= 1 && p.activeWeapon <= int(kMaxWeapons);
        } else if (key == "weapon") {
            RunSavedWeapon w;
            // For "w.json 6 -1", a is 6 and b is 8, so the clip is 6 and the total -1. A third
            // space lands in the last number and makes it fail.
            size_t a = value.find(' '), b = a == std::string_view::npos ? a : value.find(' ', a + 1);
            ok = b != std::string_view::npos && p.weapons.size() < kMaxWeapons;
            if (ok) {
                w.weapon = std::string(value.substr(0, a));
                ok = PlainName(w.weapon) && Whole(value.substr(a + 1, b - a - 1), w.clip) &&
                     Whole(value.substr(b + 1), w.total);
            }
            if (ok) p.weapons.push_back(std::move(w));
        } else if (key == "cleared") {
            ok = PlainName(value) && p.clearedRooms.size() < kMaxRooms;
            if (ok) p.clearedRooms.emplace_back(value);
        } else if (key == "streams") {
            // Exactly as many words as the array has places: too few leave i short, too many leave
            // value unfinished, and either refuses the line. A double space gives an empty word,
            // which Whole rejects.
            size_t i = 0;
            while (ok && !value.empty() && i < p.streams.size()) {
                size_t space2 = value.find(' ');
                ok = Whole(value.substr(0, space2), p.streams[i++], 16);
                value = space2 == std::string_view::npos ? std::string_view() : value.substr(space2 + 1);
            }
            ok = ok && i == p.streams.size() && value.empty();
            streams = ok;
        } else {
            // An unknown key, or a blank line, refuses the whole save.
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(lineNumber) + " is wrong";
            return std::nullopt;
        }
    }
    // Only these three are required. Any other line may be absent and leaves its default, such as
    // multiplier 1, active weapon 1 or an empty list.
    if (!code || !level || !streams) {
        error = "it lacks its run code, level or random streams";
        return std::nullopt;
    }
    return p;
}

bool WriteRunSave(const RunSavePoint& point) {
    std::string error;
    if (WriteFileAtomically(RunSavePath(), RunSaveText(point), error)) return true;
    Log::Error("The run could not be saved: " + error);
    return false;
}

std::optional<RunSavePoint> LoadRunSave() {
    const std::filesystem::path path = RunSavePath();
    std::string bytes, why;
    FileReadStatus status = ReadFileBytes(path, kMaxRunSaveBytes, bytes, why);
    if (status == FileReadStatus::Missing) return std::nullopt;
    std::optional<RunSavePoint> point;
    // Any status besides Missing and Read leaves point empty, so a file that could not be read
    // takes the same way out as one that does not parse.
    if (status == FileReadStatus::Read) point = ParseRunSave(bytes, why);
    if (point) return point;
    std::filesystem::path aside = path;
    aside += ".damaged";
    std::error_code ec;
    // Takes the place of an earlier .damaged file, so only the newest is kept. With ec a failure
    // is logged below rather than thrown.
    std::filesystem::rename(path, aside, ec);
    Log::Error("The saved run " + path.string() + " is damaged (" + why + "); a new run begins" +
               (ec ? std::string(", and the file could not be moved aside (") + ec.message() + ")"
                   : ", the file is kept as " + aside.string()));
    return std::nullopt;
}

// A save that is not there is no error, and a failed removal neither throws nor is reported.
void ClearRunSave() {
    std::error_code ec;
    std::filesystem::remove(RunSavePath(), ec);
}

}  // namespace mh
