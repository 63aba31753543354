// murkhold-soundbake as the build runs it: files in, WAV effects and Ogg music out, and one clear line on
// any problem.

#include <gtest/gtest.h>

#include <sstream>

#include "support/TestWorld.h"
#include "tools/soundbake/Ogg.h"
#include "tools/soundbake/SoundBake.h"
#include "tools/soundbake/Wav.h"

namespace mh::soundbake {
namespace {

// The status is 0 for success, 1 for bad input and 2 for a wrong command line, as the tests below
// expect.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs the command inside the test process, with string streams in place of the console. The
// program name goes first, as in argv, so callers pass only the real arguments.
Outcome Bake(const std::vector<std::string>& args) {
    std::vector<std::string> full = {"murkhold-soundbake"};
    full.insert(full.end(), args.begin(), args.end());
    std::ostringstream out, err;
    int status = RunSoundBake(full, out, err);
    return {status, out.str(), err.str()};
}

TEST(SoundBakeCommand, BakesEffectsIntoWavAndMusicIntoOgg) {
    test::TempDir dir;
    std::string fx =
        dir.Write("sound/effects/blip.sfx", "[voice a]\nwave sine\nfreq 880\nenv 0 0.05 0 0.05\n");
    std::string score =
        dir.Write("sound/music/song.score",
                  "tempo 120\nbars 1\n[instrument t]\nwave sine\n[track a]\ninstrument t\nC4:h G4\n");
    // The test never creates the "out" folder itself; the bake has to succeed without it being
    // prepared here.
    std::string wav = (dir.path() / "out/blip.wav").string();

    Outcome one = Bake({fx, wav});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.err, "");
    PcmSound blip = DecodeWav(ReadBinaryFile(wav), wav);
    EXPECT_EQ(blip.channels, 1);
    EXPECT_EQ(blip.sampleRate, 44100);

    // The output mirrors the source tree: sound/music/song.score becomes baked/music/song.ogg.
    Outcome all = Bake({"bake-all", (dir.path() / "sound").string(), (dir.path() / "baked").string()});
    EXPECT_EQ(all.status, 0) << all.err;
    std::string ogg = (dir.path() / "baked/music/song.ogg").string();
    PcmSound song = DecodeOgg(ReadBinaryFile(ogg), ogg);
    EXPECT_EQ(song.channels, 2);
    // One bar of four beats at tempo 120 lasts 2 seconds, which at 44100 Hz is 88200 frames. A
    // frame covers both channels, so the count is not doubled for stereo.
    EXPECT_EQ(song.frames(), 88200u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "baked/music/song.wav"));
    EXPECT_EQ(ReadBinaryFile((dir.path() / "baked/effects/blip.wav").string()), ReadBinaryFile(wav));
    // A second bake of the same score, on its own, writes the same bytes.
    std::string again = (dir.path() / "again.ogg").string();
    // Equal bytes need more than equal audio: an Ogg stream also carries a serial number, which
    // must not change from run to run.
    EXPECT_EQ(Bake({score, again}).status, 0);
    EXPECT_EQ(ReadBinaryFile(again), ReadBinaryFile(ogg));

    Outcome measured = Bake({"measure", wav, ogg});
    EXPECT_EQ(measured.status, 0);
    // Only the start of the length is matched, so a blip of any length under a tenth of a second
    // passes.
    EXPECT_NE(measured.out.find(wav + ": 0.0"), std::string::npos) << measured.out;
    EXPECT_NE(measured.out.find("peak -3.0 dBFS"), std::string::npos) << measured.out;
    EXPECT_NE(measured.out.find(ogg + ": 2.000 s stereo"), std::string::npos) << measured.out;
    EXPECT_NE(measured.out.find("seam jump"), std::string::npos) << measured.out;
}

TEST(SoundBakeCommand, BadInputGivesOneLineAndAFailingStatus) {
    test::TempDir dir;
    std::string bad = dir.Write("bad.sfx", "[voice a]\nwave sine\nfreq 440\nenv 0 0.1 0 0.1\nwobble 3\n");
    std::string song = dir.Write("bad.score",
                                 "tempo 100\nbars 1\n[instrument t]\nwave sine\n[track a]\n"
                                 "instrument t\nC4:q Z9 r:h\n");
    std::string notes = dir.Write("notes.txt", "hello\n");
    std::string out = (dir.path() / "out.wav").string();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{bad, out}, bad + ":5: unknown parameter 'wobble'\n"},
        {{song, out}, song + ":7: bad note name 'Z9'\n"},
        {{(dir.path() / "missing.sfx").string(), out},
         (dir.path() / "missing.sfx").string() + ": cannot open file\n"},
        {{notes, out}, notes + ": not a sound source: .sfx is a sound effect, .score is music\n"},
        {{bad, notes}, notes + ": bakes only to .wav or .ogg\n"},
        {{"measure", notes}, notes + ": not a WAV file\n"},
        {{"bake-all", (dir.path() / "nowhere").string(), out},
         (dir.path() / "nowhere").string() + ": not a folder\n"},
    };
    // The case that bakes the broken effect to a .txt file expects only the complaint about the
    // output name, so that check has to come before the source's own errors are reported.
    for (const Case& c : cases) {
        Outcome run = Bake(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0];
        // Compares the whole error text, so a second line or an extra word fails too.
        EXPECT_EQ(run.err, c.err);
    }
    // Checked once after the loop, because the cases that name an output share this path.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Status 2 sets a wrong command line apart from bad input, which gives 1. Three arguments are not
// wrong in themselves, since "measure" accepts two files; "a" is simply no known command. Asking
// for --help also ends here, with the usage text on the error stream.
TEST(SoundBakeCommand, UsageWhenTheArgumentsMakeNoSense) {
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{}, {"one"}, {"a", "b", "c"}, {"--help"}}) {
        Outcome run = Bake(args);
        EXPECT_EQ(run.status, 2);
        // Finding the text at position 0 means the usage comes first, with nothing printed before
        // it.
        EXPECT_EQ(run.err.rfind("usage: murkhold-soundbake", 0), 0u) << run.err;
    }
}

}  // namespace
}  // namespace mh::soundbake
