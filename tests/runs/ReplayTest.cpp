// Recordings played back: a run comes out the same frame for frame whatever frame length the loop plays
// it at, a changed input is caught at the first state check after it with the parts that differ named, and
// a damaged, cut short or hostile file says what is wrong in one line instead of playing or crashing.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/HeadlessBackend.h"
#include "app/Replay.h"
#include "app/StateHash.h"
#include "flow/GameManager.h"
#include "flow/RunCode.h"
#include "platform/headless/InputScript.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

constexpr uint64_t kFrames = 300;

// Walking, aiming with the pointer and a stick, firing by mouse and by action, a roll: every kind of
// device news a headless run can have.
InputScript Walk(float firstMoveX = 1) {
    InputScript s;
    s.Stick(5, "move", {firstMoveX, 0.3f})
        .Pointer(20, {700, 420})
        .MouseButton(30, 0, true)
        .MouseButton(50, 0, false)
        .Stick(60, "look", {0, 1})
        .Press(80, Key::Space)
        .Button(100, "fire", true)
        .Button(130, "fire", false)
        .Stick(150, "move", {-0.5f, -1})
        .Wheel(170, {0, -1})
        .Stick(200, "look", {0, 0})
        .Stick(240, "move", {0, 0});
    return s;
}

uint64_t Fnv(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A body with its checksum line, as the recorder ends a file.
std::string Sealed(const std::string& body) {
    char sum[24];
    std::snprintf(sum, sizeof sum, "%016llx", (unsigned long long)Fnv(body));
    return body + "sum " + sum + "\n";
}

std::string WithoutSum(const std::string& text) {
    return text.substr(0, text.rfind("sum "));
}

class ReplayTest : public test::WorldTest {
protected:
    // Records the game scene under the script; returns the file's text and the final state.
    std::string Record(uint64_t seed, InputScript script, GameplayStateParts* final = nullptr) {
        const std::filesystem::path path = scratch.path() / "run.rep";
        {
            World run;
            run.SeedRun(seed);
            HeadlessBackend backend(run);
            backend.SetScript(std::move(script));
            ReplayRecorder recorder;
            std::string error;
            ReplayStart start;
            start.seed = seed;
            start.scene = "MainGameScene";
            EXPECT_TRUE(recorder.Open(path.string(), start, error)) << error;
            backend.loop().SetHooks(&recorder);
            run.LoadScene("MainGameScene");
            backend.RunFrames(kFrames);
            recorder.Finish(run);
            if (final) *final = GameplayStateFingerprint(run);
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    struct Played {
        std::string line;
        GameplayStateParts parts;
    };
    // Plays a recording on a loop with no input of its own, at the loop's frame length given.
    Played Play(const std::string& text, float loopFrameSeconds = 1.f / 60) {
        std::string error;
        std::optional<Replay> replay = Replay::Parse(text, "run.rep", error);
        EXPECT_TRUE(replay) << error;
        if (!replay) return {error, {}};
        World run;
        run.SeedRun(replay->start.seed);
        HeadlessBackend backend(run, loopFrameSeconds);
        ReplayPlayer player(*replay);
        backend.loop().SetHooks(&player);
        run.LoadScene(replay->start.scene);
        backend.RunFrames(player.lastFrame() + 30);
        return {player.ResultLine(run), GameplayStateFingerprint(run)};
    }
};

TEST_F(ReplayTest, ARecordedRunPlaysBackTheSameAtAnyFrameLength) {
    GameplayStateParts recorded;
    const std::string text = Record(4242, Walk(), &recorded);
    EXPECT_TRUE(text.starts_with("murkhold replay 1\ncode " + RunCodeText(4242) + "\n"))
        << text.substr(0, 80);
    EXPECT_NE(text.find("\nc 60 "), std::string::npos) << "a state check every second of game time";
    EXPECT_NE(text.find("\nend 300 "), std::string::npos);

    Played at60 = Play(text);
    EXPECT_EQ(at60.line, "replay: matched");
    EXPECT_EQ(at60.parts, recorded);
    // The loop's own frame length gives way to the recorded one.
    Played at30 = Play(text, 1.f / 30);
    EXPECT_EQ(at30.line, "replay: matched");
    EXPECT_EQ(at30.parts, recorded);
}

// The window losing the focus reaches the game as the application going to the background (as SdlInput
// passes it on between frames): it pauses a level in play into the pause menu, does nothing while a menu
// shows, and a recording keeps it, so the replay pauses at the same frame.
TEST_F(ReplayTest, GoingToTheBackgroundPausesOnceAndIsRecorded) {
    const std::filesystem::path path = scratch.path() / "away.rep";
    {
        World run;
        run.SeedRun(4242);
        HeadlessBackend backend(run);
        backend.SetScript(Walk());
        ReplayRecorder recorder;
        std::string error;
        ReplayStart start;
        start.seed = 4242;
        start.scene = "MainGameScene";
        ASSERT_TRUE(recorder.Open(path.string(), start, error)) << error;
        backend.loop().SetHooks(&recorder);
        run.LoadScene("MainGameScene");
        backend.RunFrames(250);
        GameManager* manager = GameManager::Instance();
        ASSERT_TRUE(manager);
        ASSERT_EQ(manager->gameState, GameState::playingLevel);
        run.SetApplicationPaused(true);
        EXPECT_EQ(manager->gameState, GameState::gamePaused);
        EXPECT_TRUE(manager->pauseMenu->activeSelf());
        backend.RunFrames(20);
        run.SetApplicationPaused(false);
        backend.RunFrames(20);
        EXPECT_EQ(manager->gameState, GameState::gamePaused) << "back in front, the game waits in its menu";
        run.SetApplicationPaused(true);
        backend.RunFrames(20);
        EXPECT_EQ(manager->gameState, GameState::gamePaused);
        EXPECT_EQ(manager->previousGameState, GameState::playingLevel)
            << "a pause over the pause changes nothing";
        recorder.Finish(run);
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\n@251\n"), std::string::npos);
    EXPECT_NE(text.str().find("\na 1\n"), std::string::npos);
    EXPECT_EQ(Play(text.str()).line, "replay: matched");
}

TEST_F(ReplayTest, AChangedInputIsCaughtAtTheNextCheckNamingWhatDiffers) {
    const std::string text = Record(4242, Walk());
    // The first push of the move stick, turned the other way.
    const std::string push = "s 6d6f7665 3f800000 3e99999a\n";
    size_t at = text.find(push);
    ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
    std::string changed = WithoutSum(text);
    changed.replace(at, push.size(), "s 6d6f7665 bf800000 3e99999a\n");
    Played played = Play(Sealed(changed));
    EXPECT_TRUE(played.line.starts_with("replay: differs at frame ")) << played.line;
    EXPECT_NE(played.line.find("positions"), std::string::npos) << played.line;
    EXPECT_EQ(played.line.find("rooms"), std::string::npos) << "the dungeon is the same: " << played.line;
    // The first check at which the changed run really stands elsewhere, not a later one: the run with
    // that input, recorded, parts from the first at the same check.
    const std::string other = Record(4242, Walk(-1));
    std::istringstream a(text), b(other);
    std::string lineA, lineB, frame;
    while (std::getline(a, lineA) && std::getline(b, lineB) && frame.empty())
        if (lineA.starts_with("c ") && lineA != lineB) frame = lineA.substr(2, lineA.find(' ', 2) - 2);
    ASSERT_FALSE(frame.empty());
    EXPECT_NE(played.line.find("at frame " + frame + " "), std::string::npos) << played.line;
}

TEST_F(ReplayTest, DamagedCutShortOrHostileFilesSayWhatIsWrongInOneLine) {
    const std::string text = Record(77, Walk());
    auto refused = [](const std::string& bytes, const std::string& says) {
        std::string error;
        std::optional<Replay> replay = Replay::Parse(bytes, "r.rep", error);
        EXPECT_FALSE(replay) << "played: " << says;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(error.starts_with("replay r.rep")) << error;
        if (!says.empty()) {
            EXPECT_NE(error.find(says), std::string::npos) << error;
        }
    };
    // Cut anywhere.
    for (size_t cut = 0; cut < text.size(); cut += 37)
        refused(text.substr(0, cut), cut < 18 ? "not a murkhold replay" : "");
    refused(text.substr(0, text.size() / 2), "is truncated");
    // Any byte changed.
    for (size_t at = 0; at < text.size(); at += 53) {
        std::string damaged = text;
        damaged[at] = damaged[at] == 'x' ? 'y' : 'x';
        refused(damaged, "");
    }
    // Hostile contents behind a right checksum.
    const std::string head =
        "murkhold replay 1\ncode " + RunCodeText(77) + "\nstart 4d61696e47616d655363656e65 - -\n";
    const std::string end =
        "end 9 0000000000000000 0000000000000000 0000000000000000 0000000000000000 "
        "0000000000000000 0000000000000000 0000000000000000\n";
    struct Case {
        std::string body, says;
    };
    const Case cases[] = {
        {head + "@18446744073709551615\n" + end, "line 4: a frame number out of order"},
        {head + "@5\n@5\n" + end, "line 5: a frame number out of order"},
        {head + "k W 1\n" + end, "line 4: an event outside a frame"},
        {head + "@2\nx " + std::string(10000, 'a') + "\n" + end, "line 5: a wrong x record"},
        {head + "@2\nk NoSuchKey 1\n" + end, "a wrong k record"},
        {head + "@2\nm 7 1\n" + end, "a wrong m record"},
        {head + "@2\nt 7fc00000\n" + end, "a wrong t record"},
        {head + "@2\nz 0 0 1\n" + end, "a wrong z record"},
        {head + "@2\nq 1\n" + end, "an unknown record q"},
        {head + "@2\n" +
             [] {
                 std::string keys;
                 for (int i = 0; i < 600; ++i)
                     keys += i % 2 ? "k W 0\n" : "k W 1\n";
                 return keys;
             }() +
             end,
         "line 517: more events than any device delivers"},
        {head + "@20\n" + end, "line 5: a wrong state check"},
        {head + end + "@30\n", "something follows the end"},
        {"murkhold replay 1\n@1\n" + end, "frames before the run's code and start"},
        {"murkhold replay 1\ncode " + RunCode{77, kContentVersion + 1}.Text() + "\n",
         "recorded on content version " + std::to_string(kContentVersion + 1)},
        {"MZ\x90\x00 not a replay", "not a murkhold replay"},
    };
    for (const Case& c : cases)
        refused(Sealed(c.body), c.says);
    refused(head + end + "sum 0123456789abcdef\n", "its checksum does not match");

    std::string error;
    EXPECT_FALSE(Replay::Load((scratch.path() / "none.rep").string(), error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_FALSE(Replay::Load(scratch.path().string(), error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

}  // namespace
}  // namespace mh
