// Reading scores: note names, durations, repeats and patterns, how a track fills the loop, and the one-line
// errors a sound author sees.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/TestWorld.h"
#include "tools/soundbake/Notes.h"
#include "tools/soundbake/Score.h"
#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {
namespace {

// A score around the given track body: 120 beats a minute, four bars of four beats, one sine instrument
// ("tone") and a fixed-pitch drum ("drum").
std::string Song(const std::string& body, const std::string& extra = "") {
    // The extra text goes in after the two settings, so each line of it moves the track body one
    // line down in error messages. The body ends with a newline, which lets a test append further
    // sections. The tone has no 'freq' on purpose: it plays named notes, and an 'x' hit on it is
    // an error.
    return "tempo 120\nbars 4\n" + extra +
           "[instrument tone]\nwave sine\n"
           "[instrument drum]\nwave sine\nfreq 60\nlayer\nwave noise\n"
           "[track main]\ninstrument tone\n" +
           body + "\n";
}

// Returns a copy, because the parsed score is a temporary that is gone once this statement ends.
std::vector<ScoreNote> Notes(const std::string& body, const std::string& extra = "") {
    return ParseScore(Song(body, extra), "song.score").tracks.at(0).notes;
}

// The file name is more than a label: included files are looked up beside it, so the include tests
// pass a full path here.
std::string ErrorOf(const std::string& text, const std::string& file = "song.score") {
    try {
        ParseScore(text, file);
    } catch (const SoundError& e) {
        return e.what();
    }
    return "(no error)";
}

// Each semitone multiplies the frequency by the twelfth root of two, counted from A4 at 440 Hz.
// The octave number belongs to the letter, before the sharp or flat is applied, so B#3 is the same
// pitch as C4.
TEST(Notes, NamesGiveEqualTemperedFrequencies) {
    struct Case {
        const char* name;
        double hz;
    } cases[] = {
        {"A4", 440},       {"A3", 220},       {"C4", 261.6256}, {"C#4", 277.1826}, {"Db4", 277.1826},
        {"Bb2", 116.5409}, {"B#3", 261.6256}, {"E1", 41.2034},  {"G9", 12543.85},  {"C-1", 8.1758},
    };
    for (const Case& c : cases) {
        double hz = 0;
        ASSERT_TRUE(NoteFrequency(c.name, hz)) << c.name;
        // The tolerance is relative, so it is equally strict from 8 Hz to 12 kHz; a semitone is a
        // step of about 6 percent.
        EXPECT_NEAR(hz, c.hz, c.hz * 1e-5) << c.name;
    }
    // Rejected here are unknown or lower-case letters, a missing octave, octaves out of range, and
    // a sharp written after the octave.
    for (const char* bad : {"H2", "a4", "C", "C10", "C#", "Cb-2", "4", "C4#", "Cx4", ""}) {
        double hz = 0;
        EXPECT_FALSE(NoteFrequency(bad, hz)) << bad;
    }
}

// A beat is a quarter note, so 'w' is 4. Each dot adds half of what was added before: 'h..' is 2 +
// 1 + 1/2 = 7/2. Beats compare as exact fractions, so '0.25' must equal 1/4 with no tolerance.
TEST(Score, DurationsInBeats) {
    struct Case {
        const char* word;
        Beats beats;
    } cases[] = {
        {"w", Beats(4)},    {"h", Beats(2)},      {"q", Beats(1)},      {"e", Beats(1, 2)},
        {"s", Beats(1, 4)}, {"t", Beats(1, 8)},   {"q.", Beats(3, 2)},  {"h..", Beats(7, 2)},
        {"3", Beats(3)},    {"1.5", Beats(3, 2)}, {"1/3", Beats(1, 3)}, {"0.25", Beats(1, 4)},
    };
    for (const Case& c : cases) {
        Beats b;
        ASSERT_TRUE(ParseDuration(c.word, b)) << c.word;
        EXPECT_EQ(b, c.beats) << c.word;
    }
    // A duration must be above zero, so '0' and '0/3' are refused along with the malformed words.
    for (const char* bad : {"", "x", "q,", "0", "1/0", "-1", "e.x", "2/", "0/3"}) {
        Beats b;
        EXPECT_FALSE(ParseDuration(bad, b)) << bad;
    }
}

TEST(Score, NotesLayOutInTimeAtTheTempo) {
    // The first bars add up as 1 + 1/2 + 1/2 + 3/2 + 2 + 1 + 3/2 = 8 beats, so the bar line falls
    // at the end of bar two. The two whole rests then fill the loop to 16.
    Score score = ParseScore(Song("C4:q E4:e G4 r:q. C5+E5:h*0.5 ~:q r:q. | ( r:w ) x2"), "song.score");
    EXPECT_DOUBLE_EQ(score.SecondsPerBeat(), 0.5);
    EXPECT_DOUBLE_EQ(score.LoopSeconds(), 8.0);
    const std::vector<ScoreNote>& n = score.tracks[0].notes;
    // Rests take up time but leave no entry, and the '~' lengthens the chord instead of adding a
    // fifth note.
    ASSERT_EQ(n.size(), 4u);
    // The duration of a note carries on to the next note that leaves it out.
    EXPECT_EQ(n[0].start, Beats(0));
    EXPECT_EQ(n[1].start, Beats(1));
    EXPECT_EQ(n[2].start, Beats(3, 2));
    EXPECT_EQ(n[2].length, Beats(1, 2));
    // A chord is one note with several pitches; '~' holds it on.
    EXPECT_EQ(n[3].start, Beats(7, 2));
    // Two beats from 'h' and one more from '~:q'. The '*0.5' sets the velocity and leaves the
    // length alone.
    EXPECT_EQ(n[3].length, Beats(3));
    ASSERT_EQ(n[3].frequencies.size(), 2u);
    EXPECT_NEAR(n[3].frequencies[1], 659.255, 0.01);
    EXPECT_DOUBLE_EQ(n[3].velocity, 0.5);
}

// Sixteen groups of three thirds must land exactly on beat 16, or the bar line is refused; this is
// why times are kept as fractions and not as rounded decimals.
TEST(Score, TripletsAddUpToWholeBars) {
    std::vector<ScoreNote> n = Notes("( C4:1/3 D4 E4 ) x16 |");
    ASSERT_EQ(n.size(), 48u);
    EXPECT_EQ(n[3].start, Beats(1));
    EXPECT_EQ(n.back().start + n.back().length, Beats(16));
}

TEST(Score, RepeatsPatternsAndFillingTheLoop) {
    std::string patterns =
        "[pattern riff]\nC3:e G3 r:q r:h\n"
        "[pattern twice]\n@riff x2\n";
    // The riff lasts 1/2 + 1/2 + 1 + 2 = 4 beats, 'twice' makes 8, and 'x2' fills the 16 beats of
    // the loop.
    Score score = ParseScore(Song("@twice x2 |", patterns) +
                                 "[track drums]\ninstrument drum\n( x:q r ) x2\n"
                                 "[track nested]\ninstrument tone\n( ( C4:s ) x2 r:e ) x3 r:q ( r:w ) x3\n",
                             "song.score");
    ASSERT_EQ(score.tracks.size(), 3u);

    const std::vector<ScoreNote>& riff = score.tracks[0].notes;
    ASSERT_EQ(riff.size(), 8u);
    // Every riff has two notes half a beat apart, and riffs start 4 beats apart: note 5 is the
    // second of the third riff, at 8 + 1/2.
    for (size_t i = 0; i < riff.size(); ++i)
        EXPECT_EQ(riff[i].start, Beats(int64_t(4 * (i / 2))) + Beats(int64_t(i % 2), 2)) << i;

    // One bar of drums repeats to fill the four-bar loop; a hit has no pitch of its own.
    const Track& drums = score.tracks[1];
    // The length stays that of the part as written, while the note list already holds all four
    // passes.
    EXPECT_EQ(drums.length, Beats(4));
    ASSERT_EQ(drums.notes.size(), 8u);
    for (size_t i = 0; i < drums.notes.size(); ++i) {
        EXPECT_EQ(drums.notes[i].start, Beats(int64_t(2 * i))) << i;
        EXPECT_TRUE(drums.notes[i].frequencies.empty());
    }

    // One outer pass is two sixteenths and an eighth rest, which makes one beat. Note 2 therefore
    // opens the second pass at beat 1, and note 5 closes the third at 2 + 1/4.
    const std::vector<ScoreNote>& nested = score.tracks[2].notes;
    ASSERT_EQ(nested.size(), 6u);
    EXPECT_EQ(nested[2].start, Beats(1));
    EXPECT_EQ(nested[5].start, Beats(9, 4));
}

TEST(Score, IncludedInstrumentsAndPatterns) {
    test::TempDir dir;
    dir.Write("music/kit.inst",
              "# shared\n[instrument kick]\nwave sine\nfreq 50\n[pattern beat]\nx:q r x r\n");
    std::string song = "tempo 100\nbars 2\ninclude kit.inst\n[track k]\ninstrument kick\n@beat\n";
    // The song itself is never written to disk: its text is passed in, and the path serves to find
    // kit.inst in the same folder.
    Score score = ParseScore(song, (dir.path() / "music/song.score").string());
    ASSERT_EQ(score.instruments.size(), 1u);
    EXPECT_EQ(score.instruments[0].name, "kick");
    // The pattern lasts one bar with two hits, and the two-bar loop plays it twice.
    EXPECT_EQ(score.tracks[0].notes.size(), 4u);

    // Errors inside the included file name that file and its line.
    dir.Write("music/broken.inst", "[instrument kick]\nwave sine\nbogus 1\n");
    dir.Write("music/headed.inst", "tempo 90\n");
    std::string broken = "tempo 100\nbars 2\ninclude broken.inst\n";
    EXPECT_EQ(ErrorOf(broken, (dir.path() / "music/a.score").string()),
              (dir.path() / "music/broken.inst").string() + ":3: unknown parameter 'bogus'");
    EXPECT_EQ(ErrorOf("include headed.inst\n", (dir.path() / "music/a.score").string()),
              (dir.path() / "music/headed.inst").string() +
                  ":1: an included file holds only [instrument NAME] and [pattern NAME] sections");
    // A file that can't be opened is blamed on the include line of the score, and the blank line
    // before it counts.
    EXPECT_EQ(ErrorOf("tempo 100\n\ninclude missing.inst\n", (dir.path() / "music/a.score").string()),
              (dir.path() / "music/a.score").string() + ":3: cannot open included file 'missing.inst'");
}

// A bad word is reported at its own line, a wrong total length at the track's header, and a
// missing setting with the file name alone. Only the first fault found is thrown: 'bars 4' lacks
// tracks as well, yet the missing tempo is what gets reported.
TEST(Score, ErrorsNameTheFileAndLine) {
    // Song() puts the track body on line 12.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"tempo 120\nbars 4\ntemop 3\n",
         "song.score:3: unknown parameter 'temop' (before the first section: "
         "tempo meter bars peak reverb seed include)"},
        {"tempo 12O\n", "song.score:1: '12O' is not a number"},
        {"tempo 900\n", "song.score:1: 'tempo' must be from 20 to 300, not 900"},
        {"tempo\n", "song.score:1: 'tempo' takes BEATS_PER_MINUTE"},
        {Song("C4 H2"), "song.score:12: bad note name 'H2'"},
        {Song("C4+E4+Q4:w"), "song.score:12: bad note name 'Q4'"},
        {Song("C4:q3"), "song.score:12: bad duration 'q3' (w h q e s t, dotted, or beats like 3, 1.5, 1/3)"},
        {Song("C4:w*3"), "song.score:12: velocity must be from 0 to 2, not 3"},
        {Song("@nope"), "song.score:12: unknown pattern 'nope'"},
        {Song("C4:q | C4:h. ( C4:w ) x3"),
         "song.score:12: bar line at beat 1 of track 'main' is not at the end of a bar (4 beats a bar)"},
        {Song("C4:q C4 C4"),
         "song.score:10: track 'main' lasts 3 beats, which does not divide the loop of 16 beats"},
        {Song("C4:w\n( C4:w ) x4"), "song.score:13: track 'main' runs past the end of the loop (4 bars)"},
        {Song("r:q ~:q C4:h ( r:w ) x3"), "song.score:12: '~' has no note to hold"},
        {Song("x:w ( r:w ) x3"),
         "song.score:12: 'x' needs a fixed pitch, but a layer of instrument 'tone' has no 'freq'"},
        {Song("( C4:w"), "song.score:12: '(' is never closed"},
        {Song("C4:w ) x4"), "song.score:12: ')' without '('"},
        {Song("C4:w x4"), "song.score:12: 'x4' must follow ')' or a pattern"},
        {Song(""), "song.score:10: track 'main' has no notes"},
        {Song("volme 0.5"),
         "song.score:12: unknown parameter 'volme' (a track has instrument volume pan reverb echo, "
         "then notes)"},
        {Song("@a", "[pattern a]\nC4:q @a\n"), "song.score:4: pattern 'a' plays itself"},
        {"tempo 120\nbars 1\n[track a]\ninstrument piano\nC4:w\n",
         "song.score:4: unknown instrument 'piano'"},
        {"tempo 120\nbars 1\n[instrument t]\nwave sine\n[track a]\nC4:w\n",
         "song.score:5: track 'a' has no instrument"},
        {"tempo 120\nbars 1\n[instrument t]\nwave sine\ngate 0.1\n",
         "song.score:5: 'gate' belongs to sound effect voices, not to music instruments"},
        {"tempo 120\nbars 1\n[instrument t]\nwave sin\n",
         "song.score:4: unknown wave 'sin' (sine square saw triangle noise pink brown hold metal)"},
        {"tempo 120\nbars 1\n[instrument t]\nenv 0.1 0.2 0.3\n",
         "song.score:4: 'env' takes ATTACK DECAY SUSTAIN RELEASE"},
        {"tempo 120\nbars 1\n[instrument t]\n[instrument t]\n",
         "song.score:4: a second instrument named 't'"},
        {"tempo 120\nbars 1\n[drum kit]\n",
         "song.score:3: unknown section [drum]: a score has [instrument NAME], [pattern NAME] and [track "
         "NAME]"},
        {"tempo 120\nbars 1\n[track]\n", "song.score:3: a section header reads [KIND NAME]"},
        {"bars 4\n", "song.score: no tempo: add 'tempo BEATS_PER_MINUTE'"},
        {"tempo 60\n", "song.score: no loop length: add 'bars COUNT'"},
        {"tempo 60\nbars 2\n", "song.score: no tracks: add a [track NAME] section"},
        {"tempo 20\nbars 200\n[track a]\n",
         "song.score: the loop lasts 2400 seconds, longer than the 600 the baker takes"},
        {Song("( ( ( | ) x1000 ) x1000 ) x1000"),
         "song.score:12: too many repeats: more than ten million steps"},
    };
    // The last case repeats a bar line a thousand million times without using up any beats, so the
    // end of the loop can't stop it and only the limit on steps does.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
}

TEST(Score, SharpsAreNotComments) {
    // A '#' inside a word is a sharp; one that starts a word opens a comment to the end of the
    // line. The rests on the third line must still be read, or the track would not fill its loop
    // as written.
    std::vector<ScoreNote> n = Notes("C#4:w # a comment after the note\n# a whole comment line\n( r:w ) x3");
    ASSERT_EQ(n.size(), 1u);
    // A plain C4 would be 261.63 Hz, so this shows that the sharp was kept.
    EXPECT_NEAR(n[0].frequencies[0], 277.18, 0.01);
}

}  // namespace
}  // namespace mh::soundbake
