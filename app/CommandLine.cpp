/*
 * Turns the program's arguments into an Options value, or into nothing plus a one-line reason.
 * ParseCommandLine reads an optional command word first, then walks the options left to right with
 * one shared index, which moves past the values an option takes. Rules about combinations come
 * last, because they can only be judged once the whole line is read. The small parsers at the top
 * accept a text only when all of it is used up. The first mistake found ends the parse, and the
 * partly filled Options is dropped.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdint>

#include "flow/RunCode.h"

namespace mh {

namespace {
// "X,Y" with whole numbers, negatives allowed.
bool ParseCell(const std::string& text, int& x, int& y) {
    // The first comma splits the text, so "-3,4" gives -3 and 4, while "3,4,5" fails because its
    // second part is "4,5".
    size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    auto whole = [](std::string_view part, int& out) {
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        // from_chars stops without an error at the first character it cannot use, so "4a" would
        // pass as 4 if the end of the part were not checked too.
        return ec == std::errc() && p == part.data() + part.size() && !part.empty();
    };
    std::string_view t(text);
    // x may already be written when the part for y fails, so the two results count only when this
    // returns true.
    return whole(t.substr(0, comma), x) && whole(t.substr(comma + 1), y);
}

// "WxH" with whole numbers from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto whole = [](std::string_view part, int& out) {
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        // The range is tested after the digits are read: "0x720" fails on its width of 0, and
        // "2400x1080" passes as 2400 and 1080.
        return ec == std::errc() && p == part.data() + part.size() && !part.empty() && out >= 1 &&
               out <= 16384;
    };
    std::string_view t(text);
    return whole(t.substr(0, x), width) && whole(t.substr(x + 1), height);
}

// Reads an unsigned 64-bit number. from_chars takes no sign here, so "-1" and "+1" are refused, as
// are an empty text and a number too large for 64 bits.
bool ParseNumber(const std::string& text, uint64_t& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

const char* UsageText() {
    return "usage:\n"
           "  murkhold [--script FILE] [--stats]         play in a window\n"
           "  murkhold --showcase                        a generated level to look around in\n"
           "  murkhold --headless [--frames N] [--seed N] [--scene NAME] [--script FILE] [--autoplay]\n"
           "  murkhold --headless --autoplay [--seed N] [--levels N]   the bot plays the game\n"
           "  murkhold dungeon --level N --seed S --png FILE\n"
           "  murkhold path --template T --from X,Y --to X,Y\n"
           "  murkhold validate\n"
           "  murkhold scores [--file F] [--add NAME LEVEL SCORE]\n"
           "options everywhere: --data-dir DIR  --assets DIR  --seed N\n"
           "in the window: --screenshot FILE --frames N  --stats  --audio-device NAME  --window WxH\n"
           "               --ads on|off|preview\n"
           "in the game: --debug-tools (I, O, P draw an A* path; T spawns an enemy)\n"
           "runs: --run CODE  --daily [YYYY-MM-DD]  --record FILE  --replay FILE  --continue\n"
           "      --frame-cap 30|60\n";
}

// args must come without the program's own name, since a first word that does not start with a
// dash is taken as the command.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    size_t i = 0;
    // With no words, or with an option first, the command stays Play. A command word is looked for
    // only here; a later one is reported as an unknown option.
    if (i < args.size() && !args[i].starts_with("-")) {
        const std::string& c = args[i++];
        if (c == "dungeon") {
            o.command = Command::Dungeon;
        } else if (c == "path") {
            o.command = Command::Path;
        } else if (c == "validate") {
            o.command = Command::Validate;
        } else if (c == "scores") {
            o.command = Command::Scores;
        } else if (c == "help") {
            o.command = Command::Help;
        } else {
            error = "unknown command " + c;
            return std::nullopt;
        }
    }
    // Takes the word after the flag and leaves i on it, so the loop's own ++i goes on to the next
    // option. The word may itself start with a dash, which lets "--from -3,4" work.
    auto value = [&](const std::string& flag, std::string& out) {
        if (i + 1 >= args.size()) {
            error = flag + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    auto number = [&](const std::string& flag, uint64_t& out) {
        std::string text;
        if (!value(flag, text)) return false;
        if (!ParseNumber(text, out)) {
            error = flag + " needs a whole number, not " + text;
            return false;
        }
        return true;
    };
    for (; i < args.size(); ++i) {
        // This refers to the flag's element in args, not to position i, so it still names the flag
        // in messages after a value has been taken.
        const std::string& a = args[i];
        uint64_t n = 0;
        if (a == "--headless") {
            // Only a plain Play turns into Headless. A command word keeps its meaning, and so does
            // an earlier --help.
            if (o.command == Command::Play) o.command = Command::Headless;
        } else if (a == "--showcase") {
            o.scene = "Showcase";
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--help" || a == "-h") {
            // This replaces a command word given before it, so "dungeon --help" is not held to the
            // dungeon command's need for --png below. Later options are still parsed and can still
            // fail.
            o.command = Command::Help;
        } else if (a == "--seed") {
            if (!number(a, o.seed)) return std::nullopt;
            // The seed has a default of 1, so its value alone cannot tell "--seed 1" from no seed
            // at all.
            o.seedGiven = true;
        } else if (a == "--frames") {
            if (!number(a, o.frames)) return std::nullopt;
        } else if (a == "--level") {
            if (!number(a, n)) return std::nullopt;
            if (n < 1 || n > uint64_t(INT32_MAX)) {  // int(n) would make 4294967297 level 1
                error = a + " needs a level number from 1, not " + std::to_string(n);
                return std::nullopt;
            }
            o.level = int(n);
        } else if (a == "--levels") {
            if (!number(a, n)) return std::nullopt;
            // Zero is refused because levels == 0 already stands for the whole game when the
            // option is absent.
            if (n < 1 || n > 1000) {
                error = a + " needs a number of levels from 1, not " + std::to_string(n);
                return std::nullopt;
            }
            o.levels = int(n);
        } else if (a == "--data-dir") {
            if (!value(a, o.dataDir)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(a, o.assetsDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(a, o.scene)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(a, o.scriptFile)) return std::nullopt;
        } else if (a == "--png") {
            if (!value(a, o.pngFile)) return std::nullopt;
        } else if (a == "--file") {
            if (!value(a, o.scoresFile)) return std::nullopt;
        } else if (a == "--add") {
            // All three values must exist before any is taken: with "scores --add ANN 3 500", i is
            // 1 and the last index needed is 4, which is below the size of 5.
            if (i + 3 >= args.size()) {
                error = "--add needs NAME LEVEL SCORE";
                return std::nullopt;
            }
            o.addScore = true;
            o.addName = args[++i];
            o.addLevel = args[++i];
            const std::string& points = args[++i];
            // The score is signed, so "-5" is accepted, while a number outside the 64-bit range is
            // refused. The level before it is kept as text and not checked here.
            auto [p, ec] = std::from_chars(points.data(), points.data() + points.size(), o.addPoints);
            if (ec != std::errc() || p != points.data() + points.size() || points.empty()) {
                error = "--add needs a whole number for SCORE, not " + points;
                return std::nullopt;
            }
        } else if (a == "--template") {
            if (!value(a, o.templatePath)) return std::nullopt;
        } else if (a == "--from" || a == "--to") {
            std::string text;
            if (!value(a, text)) return std::nullopt;
            bool ok = a == "--from" ? ParseCell(text, o.fromX, o.fromY) : ParseCell(text, o.toX, o.toY);
            if (!ok) {
                error = a + " needs a cell as X,Y, not " + text;
                return std::nullopt;
            }
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--debug-tools") {
            o.debugTools = true;
        } else if (a == "--window") {
            std::string size;
            if (!value(a, size)) return std::nullopt;
            if (!ParseSize(size, o.windowWidth, o.windowHeight)) {
                error = "--window needs a size as WxH (for example 2400x1080), not " + size;
                return std::nullopt;
            }
        } else if (a == "--audio-device") {
            if (!value(a, o.audioDevice)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(a, o.screenshotFile)) return std::nullopt;
        } else if (a == "--ads") {
            std::string mode;
            if (!value(a, mode)) return std::nullopt;
            // The mode is checked before it is mapped, so the last branch of the mapping below can
            // only mean "on".
            if (mode != "on" && mode != "off" && mode != "preview") {
                error = "--ads needs on, off or preview, not " + mode;
                return std::nullopt;
            }
            o.ads = mode == "off" ? AdsMode::Off : mode == "preview" ? AdsMode::Preview : AdsMode::On;
        } else if (a == "--run") {
            if (!value(a, o.runCode)) return std::nullopt;
        } else if (a == "--daily") {
            o.daily = true;
            // The date is optional: the next word is taken only if it does not start with a dash.
            // "--daily --stats" therefore leaves dailyDate empty, and "--daily foo" fails as a bad
            // date.
            if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
                o.dailyDate = args[++i];
                if (!IsCalendarDate(o.dailyDate)) {
                    error = "--daily needs a date as YYYY-MM-DD, not " + o.dailyDate;
                    return std::nullopt;
                }
            }
        } else if (a == "--record") {
            if (!value(a, o.recordFile)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(a, o.replayFile)) return std::nullopt;
        } else if (a == "--continue") {
            o.continueRun = true;
        } else if (a == "--frame-cap") {
            if (!number(a, n)) return std::nullopt;
            // Zero is refused like other values, so frameCap == 0 keeps meaning that no cap was
            // given.
            if (n != 30 && n != 60) {
                error = "--frame-cap needs 30 or 60, not " + std::to_string(n);
                return std::nullopt;
            }
            o.frameCap = int(n);
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // These checks wait until the loop is done because options may come in any order and --help
    // may have changed the command.
    if (o.command == Command::Path && o.templatePath.empty()) {
        error = "path needs --template T (a room template, e.g. rooms/SmallRoom_A.tmj)";
        return std::nullopt;
    }
    if (o.addScore && o.command != Command::Scores) {
        error = "--add belongs to the scores command";
        return std::nullopt;
    }
    {
        // Each bool counts as 0 or 1, so "--seed 5 --daily" gives 2 and is refused. The dungeon
        // command is exempt from this rule.
        const int ways = int(o.seedGiven) + int(!o.runCode.empty()) + int(o.daily) +
                         int(!o.replayFile.empty()) + int(o.continueRun);
        if (ways > 1 && o.command != Command::Dungeon) {
            error = "--seed, --run, --daily, --replay and --continue each choose the run: give one of them";
            return std::nullopt;
        }
    }
    if (!o.recordFile.empty() && !o.replayFile.empty()) {
        error = "--record and --replay do not go together";
        return std::nullopt;
    }
    if (!o.recordFile.empty() && o.continueRun) {
        error = "--record records a run from its start, not a continued one";
        return std::nullopt;
    }
    if (!o.replayFile.empty() && o.autoplay) {
        error = "--replay plays the recorded input; the bot does not play beside it";
        return std::nullopt;
    }
    if (o.command == Command::Dungeon && o.pngFile.empty()) {
        error = "dungeon needs --png FILE";
        return std::nullopt;
    }
    return o;
}

}  // namespace mh
