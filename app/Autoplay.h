#pragma once
// murkhold --headless --autoplay [--seed N] [--levels N]: the bot (app/AutoplayBot.h) plays the game scene
// on the headless devices at a fixed 1/60 s a frame, as fast as the machine allows, and reports:
//
//   level 1 "The Drowned Crypt": cleared in 312.4 s game time, score 18,450
//   result: won score 52,310 game time 1234.5 s frames 74070 wall 3.1 s chests 2
//
// One line per level when its last room (the boss room) is cleared, counted from the level's start.
// The result is one of
//   won                                 the last level's boss fell
//   lost on level N                     the player died
//   cleared N of M levels               --levels N stopped the run at the next level's title
//   stuck on level N room "NAME"        nothing moved on for 120 s of game time (the room the player is
//                                       in, by its template's name)
// "Moving on" is any change to the level, the game state, the room, the score, the rooms cleared, the
// enemies spawned or alive and their health, the player's health or the chests opened. Walking in
// circles is not.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mh {

class World;
struct Options;

enum class AutoplayOutcome { Won, Lost, Cleared, Stuck };

struct AutoplayOptions {
    // Levels to play before stopping at the next one's title; 0 plays to the end of the game.
    int levels = 0;
    float frameSeconds = 1.f / 60;
    double stuckSeconds = 120;
    // Said for every level as it is cleared; may be empty.
    std::function<void(const std::string&)> onLine;
};

struct AutoplayResult {
    AutoplayOutcome outcome = AutoplayOutcome::Stuck;
    // 1-based: the level being played when the run ended (for a cleared run, the one whose title shows).
    int level = 0;
    int levelCount = 0;
    int levelsCleared = 0;
    // The room the player was in when the run ended: its template's name ("MediumRoom_A"), or "".
    std::string room;
    int64_t score = 0;
    double gameSeconds = 0;
    uint64_t frames = 0;
    double wallSeconds = 0;
    int chests = 0;
    std::vector<std::string> levelLines;
};

// Plays the game scene already loaded in the world (before its first frame) until it ends.
AutoplayResult RunAutoplay(World& world, const AutoplayOptions& options);

// "result: …" as the command prints it.
std::string AutoplayResultLine(const AutoplayResult& result);
// 0 for won, lost and cleared; 3 for stuck.
int AutoplayExitStatus(AutoplayOutcome outcome);

// The command: plays the scene loaded in the world and prints the lines. The exit status (2 for a scene
// without a game manager).
int RunAutoplayCommand(World& world, const Options& options);

}  // namespace mh
