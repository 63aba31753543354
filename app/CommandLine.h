#pragma once
// The murkhold command line:
//
//   murkhold [--script FILE] [--stats]        the game in a window
//   murkhold --showcase                       a generated level in a window, to look around in
//   murkhold --headless [--frames N] [--seed N] [--scene NAME] [--script FILE] [--autoplay]
//   murkhold --headless --autoplay [--seed N] [--levels N]   the bot plays (app/Autoplay.h)
//   murkhold dungeon --level N --seed S --png FILE
//   murkhold path --template T --from X,Y --to X,Y
//   murkhold validate
//   murkhold scores [--file F] [--add NAME LEVEL SCORE]
//
// Everywhere: --data-dir DIR (where settings and high scores live), --assets DIR (the assets folder),
// --seed N (the run's seed; without it each run draws a fresh one and logs it as "seed N").
// In the window: --screenshot FILE --frames N, --stats (the stats overlay), --audio-device NAME,
// --window WxH (the window's size in points; 1280x720 unless given).
// In the window: --ads on|off|preview (advertisements, on unless the settings hold "adsEnabled": 0;
// preview shows the test banner at once and the app-open advertisement a few seconds after it loads).
// In the game: --debug-tools (the developer's test keys: I, O, P draw an A* path, T spawns an enemy).
// Runs (window and headless): --run CODE (the run of a run code), --daily [YYYY-MM-DD] (the day's run,
// today on the UTC calendar unless a date is given), --record FILE (the run's input and state checks),
// --replay FILE (plays a recording back and checks it), --continue (the run the last session left off),
// --frame-cap 30|60 (frames drawn a second; the settings' choice unless given).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mh {

enum class Command { Play, Headless, Dungeon, Path, Validate, Scores, Help };
enum class AdsMode { On, Off, Preview };

struct Options {
    Command command = Command::Play;
    std::string dataDir;
    std::string assetsDir;
    uint64_t seed = 1;
    bool seedGiven = false;
    uint64_t frames = 0;  // 0: the command's own default
    std::string scene;
    std::string scriptFile;
    bool autoplay = false;
    // --levels N: the bot plays that many levels; 0 plays the whole game.
    int levels = 0;
    int level = 1;
    std::string pngFile;
    std::string scoresFile;
    // scores --add NAME LEVEL SCORE: an entry to rank and store.
    bool addScore = false;
    std::string addName;
    std::string addLevel;
    int64_t addPoints = 0;
    std::string screenshotFile;
    bool stats = false;
    std::string audioDevice;
    int windowWidth = 0, windowHeight = 0;  // 0: the window's default size
    AdsMode ads = AdsMode::On;
    bool debugTools = false;
    std::string templatePath;
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    std::string runCode;
    bool daily = false;
    std::string dailyDate;  // empty: today (UTC)
    std::string recordFile;
    std::string replayFile;
    bool continueRun = false;
    int frameCap = 0;  // 0: the settings' choice
};

// Parses argv; on a mistake returns nothing and puts a one-line reason in error.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace mh
