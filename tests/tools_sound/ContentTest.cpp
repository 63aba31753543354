// The game's own sounds and music under assets/sound: every source bakes, at the levels and lengths the
// game expects, and the sounds measure as what they claim to be.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "tools/soundbake/Analysis.h"
#include "tools/soundbake/Effect.h"
#include "tools/soundbake/SoundBake.h"
#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {
namespace {

const std::filesystem::path kSounds = std::filesystem::path(MURKHOLD_SOURCE_ASSETS) / "sound";

// The clips the game's sound and music assets play, by name.
const std::set<std::string> kEffects = {
    "pistol_shot",  "rifle_shot",  "shotgun_shot",  "rifle_burst",         "laser_shot",        "reload",
    "reload_shell", "hit_flesh",   "hit_wall",      "enemy_death_squelch", "enemy_death_growl", "door_open",
    "door_close",   "chest_open",  "health_pickup", "ammo_pickup",         "weapon_pickup",     "table_flip",
    "prop_break",   "prop_scrape", "ui_click",      "ui_confirm",          "ui_back",           "smg_shot",
    "staff_cast",   "bow_twang",   "hex_cast",      "ooze_spit",           "cannon_fire",       "boss_roar",
    "bones_fall",
};
const std::set<std::string> kMusic = {
    "main_menu",     "level1_ambient", "level1_battle", "level2_ambient",
    "level2_battle", "level3_ambient", "level3_battle", "boss_battle",
};

std::vector<std::filesystem::path> Sources(const char* folder, const char* extension) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(kSounds / folder))
        if (entry.path().extension() == extension) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

std::set<std::string> Stems(const std::vector<std::filesystem::path>& paths) {
    std::set<std::string> stems;
    for (const auto& p : paths)
        stems.insert(p.stem().string());
    return stems;
}

// Every source of a folder, baked side by side, since the music takes a while.
std::map<std::string, PcmSound> BakeFolder(const char* folder, const char* extension) {
    std::vector<std::filesystem::path> all = Sources(folder, extension);
    // A few at a time: each piece of music spreads over the cores itself and holds a few hundred MB.
    std::vector<PcmSound> sounds(all.size());
    std::vector<std::exception_ptr> failures(all.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < all.size();) {
            try {
                sounds[i] = BakeSource(all[i].string());
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    std::map<std::string, PcmSound> out;
    for (size_t i = 0; i < all.size(); ++i) {
        if (failures[i]) std::rethrow_exception(failures[i]);
        out[all[i].stem().string()] = std::move(sounds[i]);
    }
    return out;
}

const std::map<std::string, PcmSound>& Effects() {
    static const std::map<std::string, PcmSound> baked = BakeFolder("effects", ".sfx");
    return baked;
}

double ChannelPeakDb(const PcmSound& s) {
    double peak = -200;
    for (int c = 0; c < s.channels; ++c)
        peak = std::max(peak, PeakDb(ChannelOf(s, c)));
    return peak;
}

std::vector<double> Window(const PcmSound& s, double from, double to) {
    std::vector<double> mono = MonoOf(s);
    size_t a = std::min(mono.size(), size_t(from * s.sampleRate)),
           b = std::min(mono.size(), size_t(to * s.sampleRate));
    return std::vector<double>(mono.begin() + long(a), mono.begin() + long(b));
}

TEST(SoundContent, EveryClipTheGameNeedsHasASource) {
    EXPECT_EQ(Stems(Sources("effects", ".sfx")), kEffects);
    EXPECT_EQ(Stems(Sources("music", ".score")), kMusic);
}

TEST(SoundContent, EffectsBakeMonoPeakingAtMinusThree) {
    for (const auto& path : Sources("effects", ".sfx")) {
        const PcmSound& s = Effects().at(path.stem().string());
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(s.channels, 1);
        EXPECT_EQ(s.sampleRate, 44100);
        EXPECT_NEAR(PeakDb(MonoOf(s)), -3, 0.1);
        EXPECT_GE(s.seconds(), 0.02);
        EXPECT_LE(s.seconds(), 3.0);
    }
}

TEST(SoundContent, MusicBakesStereoLoopsThatJoinCleanly) {
    for (const auto& [name, s] : BakeFolder("music", ".score")) {
        SCOPED_TRACE(name);
        EXPECT_EQ(s.channels, 2);
        EXPECT_GE(s.seconds(), 30.0);
        EXPECT_LE(s.seconds(), 90.0);
        EXPECT_NEAR(ChannelPeakDb(s), -6, 0.1);
        // Loud enough to be music rather than a few sounds in silence, quiet enough to leave headroom.
        double rms = RmsDb(MonoOf(s));
        EXPECT_GT(rms, -30);
        EXPECT_LT(rms, -14);
        LoopSeam seam = MeasureLoopSeam(s);
        EXPECT_LT(seam.jumpRatio, 1.5);
        EXPECT_LT(seam.bendRatio, 1.5);
    }
}

TEST(SoundContent, SoundsMeasureAsWhatTheyAre) {
    const auto& b = Effects();
    auto spectrum = [](const std::vector<double>& s) { return AverageSpectrum(s, 44100, 2048); };

    // Gunshots are noise across the whole band, the shotgun most of all.
    for (const char* gun : {"shotgun_shot", "rifle_shot", "rifle_burst", "pistol_shot"}) {
        Spectrum s = spectrum(MonoOf(b.at(gun)));
        EXPECT_GT(s.Share(2000, 20000), 0.1) << gun;
        EXPECT_GT(s.Flatness(300, 12000), 0.01) << gun;
    }
    EXPECT_GT(spectrum(MonoOf(b.at("shotgun_shot"))).Flatness(300, 12000), 0.2);

    // The health chime rings a clear note of its C major chord.
    Spectrum chime = spectrum(MonoOf(b.at("health_pickup")));
    EXPECT_GT(chime.PeakToMean(100, 10000), 50);
    EXPECT_LT(chime.Flatness(300, 12000), 0.01);
    double pitch = chime.DominantHz();
    bool inChord = false;
    for (double note : {523.25, 659.26, 783.99, 1046.5})
        inChord = inChord || std::abs(pitch - note) < note * 0.02;
    EXPECT_TRUE(inChord) << pitch;

    // The laser dives (measured without its echo, which brings the bright start back later on).
    EffectSource laserSource = LoadEffect((kSounds / "effects/laser_shot.sfx").string());
    laserSource.echo = {};
    std::vector<float> zap = RenderEffect(laserSource, 44100);
    std::vector<double> zapStart(zap.begin(), zap.begin() + 1323),
        zapLater(zap.begin() + 4410, zap.begin() + 7056);
    EXPECT_GT(spectrum(zapStart).DominantHz(), 2.5 * spectrum(zapLater).DominantHz());

    // The power-up rises.
    const PcmSound& power = b.at("weapon_pickup");
    EXPECT_LT(spectrum(Window(power, 0, 0.1)).DominantHz() * 2,
              spectrum(Window(power, 0.25, 0.33)).DominantHz());

    // The rifle fires three shots: three separate bursts of loudness.
    std::vector<double> rifle = MonoOf(b.at("rifle_burst"));
    int bursts = 0;
    bool loud = false;
    for (size_t at = 0; at + 220 <= rifle.size(); at += 220) {
        double level = PeakDb(std::vector<double>(rifle.begin() + long(at), rifle.begin() + long(at) + 220));
        if (!loud && level > -12) ++bursts;
        loud = level > -20;
    }
    EXPECT_EQ(bursts, 3);

    // Dull thuds and grinds stay low; clinks and ticks stay high.
    EXPECT_LT(spectrum(MonoOf(b.at("hit_flesh"))).CentroidHz(), 400);
    EXPECT_LT(spectrum(MonoOf(b.at("door_open"))).CentroidHz(), 600);
    EXPECT_LT(spectrum(MonoOf(b.at("table_flip"))).CentroidHz(), 600);
    EXPECT_GT(spectrum(MonoOf(b.at("ammo_pickup"))).CentroidHz(), 2000);
    EXPECT_GT(spectrum(MonoOf(b.at("hit_wall"))).CentroidHz(), 2000);

    // A stone door takes its time; interface sounds are over at once.
    EXPECT_GT(b.at("door_open").seconds(), 0.8);
    EXPECT_LT(b.at("ui_click").seconds(), 0.1);
    EXPECT_LT(b.at("ui_back").seconds(), 0.5);
}

}  // namespace
}  // namespace mh::soundbake
