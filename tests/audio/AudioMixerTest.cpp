/*
 * Checks how decibels become the gain a sound is played at. A group's volume can come from its own
 * entry, an exposed parameter or a snapshot, and its gain is multiplied by that of each group
 * above it up to the root; an AudioSource multiplies its own volume on top. Snapshot fades advance
 * with the frames the tests run, so their values can be worked out from frame count and step. The
 * remaining tests cover loading: faulty mixer files, and small assets that refer to a group or
 * snapshot of the main mixer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Time.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::WorldTest;

// What the game passes for a volume level (20 × log10(level ÷ 20)), written out here on purpose.
float LevelToDecibels(int level) {
    // Level 20 gives 0 dB and level 10 about -6.02 dB. Level 0 would give minus infinity, so the
    // tests pass 1 or more and use -80 for silence.
    return float(std::log10(level / 20.0) * 20);
}

TEST_F(WorldTest, VolumeLevelsInDecibelsGiveTheirShareOfTheGain) {
    AudioMixer* mixer = AudioMixer::Main();
    ASSERT_NE(mixer, nullptr);
    for (int level : {20, 10, 8, 5, 1}) {
        SCOPED_TRACE(level);
        float db = LevelToDecibels(level);
        ASSERT_TRUE(mixer->SetFloat("musicVolume", db));
        // No level in the list gives 1 dB, so a GetFloat that left this alone would be noticed.
        float read = 1;
        ASSERT_TRUE(mixer->GetFloat("musicVolume", read));
        EXPECT_FLOAT_EQ(read, db);
        // The gain undoes the logarithm: level 5 is about -12.04 dB, which comes back as 0.25.
        EXPECT_NEAR(mixer->GroupGain("Music"), level / 20.0, 1e-5);
        EXPECT_NEAR(AudioMixer::LinearToDecibels(level / 20.f), db, 1e-4);
    }
    // The silence the managers use for level 0, and the bounds either side.
    struct Case {
        float decibels;
        float gain;
    };
    // The floor has to be true silence: -80 dB worked out plainly would be 0.0001, which is
    // outside the tolerance. At the other end gain stops at 10, so 40 dB is no louder than 20 dB.
    for (Case c : {Case{-80, 0}, Case{-200, 0}, Case{0, 1}, Case{20, 10}, Case{40, 10}}) {
        SCOPED_TRACE(c.decibels);
        mixer->SetFloat("soundsVolume", c.decibels);
        EXPECT_NEAR(mixer->GroupGain("Sounds"), c.gain, 1e-5);
    }
    // Zero has no logarithm, so the conversion answers with the floor instead of minus infinity.
    EXPECT_EQ(AudioMixer::LinearToDecibels(0), AudioMixer::kSilenceDecibels);
    // One group's parameter leaves the others alone.
    EXPECT_NEAR(mixer->GroupGain("Music"), 1 / 20.0, 1e-5);
    EXPECT_FLOAT_EQ(mixer->GroupGain("Master"), 1);

    // A value the mixer would not produce, to show that a failed GetFloat leaves its output
    // argument as it was.
    float untouched = 123;
    EXPECT_FALSE(mixer->SetFloat("volume", 0));
    EXPECT_FALSE(mixer->GetFloat("volume", untouched));
    EXPECT_EQ(untouched, 123);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "has no exposed parameter volume"));
}

TEST_F(WorldTest, SnapshotTransitionRunsOnUnscaledTimeFromWhereTheMixerIs) {
    AudioMixer* mixer = AudioMixer::Main();
    ASSERT_NE(mixer, nullptr);
    RunFrames(1);
    EXPECT_EQ(mixer->currentSnapshot(), mixer->FindSnapshot("MusicOnFull"));
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), 0);

    Time::SetTimeScale(0);  // the pause menu: the fade goes on regardless
    ASSERT_TRUE(mixer->TransitionTo("MusicLow", 1));
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), 0);  // start
    EXPECT_TRUE(mixer->inTransition());
    // Two frames of 0.25 s are half of the one-second fade. It runs evenly in decibels, not in
    // gain, so halfway from 0 to -20 is -10.
    RunFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), -10);  // middle
    RunFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), -20);  // end
    EXPECT_FALSE(mixer->inTransition());
    // These frames run past the end of the fade, where the volume must stop at its target and not
    // overshoot.
    RunFrames(3, 0.25f);
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), -20);  // and it stays there
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Sounds"), 0);   // a group no snapshot names never moves

    // Interrupted halfway, the next transition starts from the point reached.
    mixer->TransitionTo("MusicOff", 1);
    // Halfway from -20 to -80 is -50.
    RunFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), -50);
    mixer->TransitionTo(*mixer->FindSnapshot("MusicOnFull"), 2);
    // One second of a two-second fade from -50 to 0 gives -25. Starting from the full -80 of
    // MusicOff would have given -40.
    RunFrames(4, 0.25f);
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), -25);

    // No time at all is a jump.
    mixer->TransitionTo("MusicOff", 0);
    // No frame has run since the call, so a jump has to take effect within TransitionTo itself.
    EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), -80);
    EXPECT_EQ(mixer->GroupGain("Music"), 0);
    EXPECT_EQ(mixer->currentSnapshot(), mixer->FindSnapshot("MusicOff"));

    // An unknown name is refused and logged, and the current snapshot stays in force.
    EXPECT_FALSE(mixer->TransitionTo("MusicLoud", 1));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "has no snapshot MusicLoud"));
    EXPECT_EQ(mixer->currentSnapshot(), mixer->FindSnapshot("MusicOff"));
}

TEST_F(WorldTest, SourceGainIsItsVolumeThroughEveryGroupAboveIt) {
    // Overrides the game's mixer (the scratch root comes first) with a deeper tree.
    WriteAsset("audio/MainMixer.json", R"({
      "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master", "volume": -6 },
                  { "name": "Drums", "parent": "Music" }, { "name": "Sounds", "parent": "Master" } ],
      "exposedParameters": [ { "name": "masterVolume", "group": "Master", "value": -20 } ],
      "snapshots": [ { "name": "Quiet", "volumes": [ { "group": "Drums", "volume": -20 } ] },
                     { "name": "Hush", "volumes": [ { "group": "Music", "volume": -80 } ] } ],
      "startSnapshot": "Quiet"
    })");
    // Each factor has another origin: master is the exposed parameter's starting value, music the
    // group's own volume, and drums comes from the start snapshot. Decibels become gain as 10^(dB
    // / 20), so -20 is 0.1 and -6 about 0.501. The Drums row then expects 0.5 * 0.1 * 0.501 * 0.1,
    // about 0.0025.
    const float master = 0.1f, music = std::pow(10.f, -6 / 20.f), drums = 0.1f;
    auto* source = world.CreateEntity("speaker")->AddComponent<AudioSource>();
    struct Case {
        const char* group;
        float volume;
        float gain;
    };
    const Case cases[] = {
        {"Master", 1, master},
        {"Music", 0.5f, 0.5f * master * music},
        {"Drums", 0.5f, 0.5f * master * music * drums},
        {"Sounds", 2, master},               // volume above 1 counts as 1
        {"Nowhere", 0.25f, 0.25f * master},  // an unknown group plays through the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // The same source is changed for each row, so OutputGain has to follow its fields on every
        // call and not keep an earlier result.
        source->outputAudioMixerGroup = c.group;
        source->volume = c.volume;
        EXPECT_NEAR(source->OutputGain(), c.gain, 1e-6);
    }
    // The source is still set to Nowhere from the last row, so this asks for the unknown group
    // once more before the reports are counted.
    source->OutputGain();
    size_t reports = 0;
    for (const std::string& line : log.Texts(LogLevel::Info))
        reports += line.find("has no group Nowhere") != std::string::npos;
    EXPECT_EQ(reports, 1u);  // reported once, not every frame

    // Hush names only Music, so the zero expected for Drums comes from its parent's factor.
    AudioMixer::Main()->TransitionTo("Hush", 0);
    source->outputAudioMixerGroup = "Drums";
    EXPECT_EQ(source->OutputGain(), 0);  // silence anywhere above silences everything below
}

TEST_F(WorldTest, DamagedMixersAreRefusedNamingTheFault) {
    struct Case {
        const char* json;
        const char* fault;
    };
    const Case cases[] = {
        {R"({ "groups": [] })", "groups: a mixer needs at least its root group"},
        {R"({ "groups": [ { "name": "A" }, { "name": "B", "parent": "C" } ] })", "groups[1].parent: \"C\""},
        {R"({ "groups": [ { "name": "A" }, { "name": "A", "parent": "A" } ] })",
         "groups[1].name: \"A\" appears twice"},
        {R"({ "groups": [ { "name": "A", "parent": "A" } ] })",
         "groups[0].parent: the first group is the root"},
        {R"({ "groups": [ { "name": "A" } ], "exposedParameters": [ { "name": "v", "group": "B" } ] })",
         "exposedParameters[0].group: \"B\" is not a group"},
        {R"({ "groups": [ { "name": "A" } ], "snapshots": [ { "name": "S", "volumes": [ { "group": "B" } ] } ] })",
         "snapshots[0].volumes[0].group: \"B\" is not a group"},
        {R"({ "groups": [ { "name": "A", "volume": -90 } ] })", "groups[0].volume"},
        {R"({ "groups": [ { "name": "A" } ], "startSnapshot": "S" })",
         "startSnapshot: \"S\" is not a snapshot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The rows share one path, so a result remembered from the row before could stand in for
        // the new text. The log is emptied for the same reason.
        Assets::Clear();
        log.Clear();
        WriteAsset("audio/Broken.json", c.json);
        EXPECT_EQ(Assets::Load<AudioMixer>("audio/Broken.json"), nullptr);
        // A report starts with the asset's path and then leads to the faulty entry, counting from
        // zero: groups[1].parent is the parent of the second group.
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("audio/Broken.json: ") + c.fault))
            << (log.Lines().empty() ? "" : log.Lines().back().text);
    }
}

TEST_F(WorldTest, GroupAndSnapshotReferencesLeadToTheMainMixer) {
    AudioMixer* mixer = AudioMixer::Main();
    ASSERT_NE(mixer, nullptr);
    for (const char* path : {"audio/MusicMixerGroup.json", "audio/SoundsMixerGroup.json"}) {
        SCOPED_TRACE(path);
        const AudioMixerGroup* group = Assets::Load<AudioMixerGroup>(path);
        ASSERT_NE(group, nullptr);
        // Compared by address: the reference has to lead to the very mixer the game adjusts, since
        // a copy would miss later volume changes.
        EXPECT_EQ(group->audioMixer, mixer);
        EXPECT_NE(mixer->FindGroup(group->name), nullptr);
    }
    struct Case {
        const char* path;
        float musicVolume;
    };
    // Each row's volume differs from the one left by the row before, so a snapshot that did
    // nothing would be caught.
    for (Case c : {Case{"audio/MusicOffSnapshot.json", -80}, Case{"audio/MusicLowSnapshot.json", -20},
                   Case{"audio/MusicOnFullSnapshot.json", 0}}) {
        SCOPED_TRACE(c.path);
        const AudioMixerSnapshot* snapshot = Assets::Load<AudioMixerSnapshot>(c.path);
        ASSERT_NE(snapshot, nullptr);
        // A time of 0 jumps, so the result can be read without running a frame.
        snapshot->TransitionTo(0);
        EXPECT_FLOAT_EQ(mixer->GroupVolume("Music"), c.musicVolume);
    }
    // Set on the mixer and read through the group asset: level 10 is about -6.02 dB, a gain of
    // 0.5.
    mixer->SetFloat("musicVolume", LevelToDecibels(10));
    EXPECT_NEAR(Assets::Load<AudioMixerGroup>("audio/MusicMixerGroup.json")->Gain(), 0.5, 1e-5);

    // A misspelt snapshot name has to fail when the reference is loaded, not later when a
    // transition is asked for.
    WriteAsset("audio/Typo.json", R"({ "audioMixer": "audio/MainMixer.json", "name": "MusicLo" })");
    EXPECT_EQ(Assets::Load<AudioMixerSnapshot>("audio/Typo.json"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "audio/Typo.json: name: audio mixer audio/MainMixer.json has no "
                             "snapshot \"MusicLo\""));
}

}  // namespace
}  // namespace mh
