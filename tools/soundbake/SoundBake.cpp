/*
 * Turns command lines into baking and measuring work. RunSoundBake picks a command from the
 * arguments and turns exceptions into a message and an exit status, so the helpers below it just
 * throw. A single bake goes through Bake, which renders with BakeSource, encodes by the target's
 * extension and writes the result. The bake-all command builds a sorted job list and runs the same
 * Bake on a few threads. The measuring commands write no files: they decode sounds or mix a score
 * in memory and print levels as text.
 */
#include "tools/soundbake/SoundBake.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>

#include "tools/soundbake/Analysis.h"
#include "tools/soundbake/Effect.h"
#include "tools/soundbake/Music.h"
#include "tools/soundbake/Ogg.h"
#include "tools/soundbake/SoundError.h"

namespace mh::soundbake {

namespace {

constexpr const char* kUsage =
    "usage: murkhold-soundbake SOURCE OUT.wav|OUT.ogg\n"
    "       murkhold-soundbake bake-all SOUND_DIR OUT_DIR\n"
    "       murkhold-soundbake measure FILE.wav|FILE.ogg...\n"
    "       murkhold-soundbake tracks SCORE\n";

std::string Fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// A folder that is missing or can't be opened sets ec and yields an empty list, so a sound folder
// may lack effects or music.
std::vector<std::filesystem::path> SourcesIn(const std::filesystem::path& dir, const char* extension) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension) found.push_back(entry.path());
    // Directory order is unspecified; sorting fixes the job order, which BakeAll relies on to
    // choose the failure it reports.
    std::sort(found.begin(), found.end());
    return found;
}

void Bake(const std::string& source, const std::string& target) {
    std::string extension = std::filesystem::path(target).extension().string();
    // Checked before rendering, so a wrong target fails at once instead of after a long bake. The
    // comparison is case-sensitive.
    if (extension != ".wav" && extension != ".ogg") throw SoundError(target, 0, "bakes only to .wav or .ogg");
    PcmSound sound = BakeSource(source);
    WriteFileAtomically(target, extension == ".ogg" ? EncodeOgg(sound) : EncodeWav(sound));
}

PcmSound ReadSound(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBinaryFile(path);
    // The content decides the format, not the file name: Ogg data begins with "OggS", and
    // everything else goes to the WAV decoder. The size test keeps the comparison inside files
    // shorter than four bytes.
    if (bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "OggS"))
        return DecodeOgg(bytes, path);
    return DecodeWav(bytes, path);
}

// Bakes several files side by side. A failure is reported for the first failing file in the list, so the
// message does not depend on which thread got there first.
void BakeAll(const std::vector<std::pair<std::string, std::string>>& jobs) {
    // One slot per job, sized up front: each thread writes only the slot of the job it took, so no
    // lock is needed.
    std::vector<std::exception_ptr> failures(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic increment hands each index to exactly one thread. With 3 jobs, the fetch that
        // returns 3 ends that thread's loop.
        for (size_t i; (i = next++) < jobs.size();) {
            try {
                Bake(jobs[i].first, jobs[i].second);
            } catch (...) {
                // An exception leaving a thread's function would terminate the program, so it is
                // stored here, and the thread goes on to its next job.
                failures[i] = std::current_exception();
            }
        }
    };
    // Each music piece already spreads its tracks over the cores, and holds a few hundred megabytes while
    // it renders; a handful at once is plenty.
    size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
    std::vector<std::thread> pool;
    // The calling thread is a worker too, so counting starts at 1. With 6 hardware threads the
    // limit is 3, and two jobs then start one extra thread. An unknown thread count of 0 is
    // clamped to 1, and everything runs on the caller.
    for (size_t t = 1; t < std::min(threads, jobs.size()); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    // Read only after the joins, when no thread can still write a slot. By now every job has been
    // tried, so one bad source doesn't stop the others from being baked.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// The mixes are float while the level functions are also fed double samples, hence the widened
// copy.
double LevelDb(const std::vector<float>& samples, bool peak) {
    std::vector<double> asDouble(samples.begin(), samples.end());
    return peak ? PeakDb(asDouble) : RmsDb(asDouble);
}

// Each track's level alone against the whole mix, for balancing a piece.
void DescribeTracks(const Score& score, std::ostream& out) {
    std::vector<float> whole = MixMusic(score, kSampleRate);
    double wholeRms = LevelDb(whole, false), wholePeak = LevelDb(whole, true);
    out << "whole mix: rms " << Fixed(wholeRms, 1) << " dB, peak " << Fixed(wholePeak, 1) << " dB\n";
    for (const Track& track : score.tracks) {
        // Copying the whole score keeps the loop length, tempo, reverb settings and seed the same,
        // so only the set of tracks differs from the full mix.
        Score solo = score;
        solo.tracks.assign(1, track);
        std::vector<float> alone = MixMusic(solo, kSampleRate);
        // Subtracting decibels gives a ratio: a track at -20 dB in a mix at -14 dB prints -6.0,
        // and negative means quieter than the mix.
        out << track.name << ": rms " << Fixed(LevelDb(alone, false) - wholeRms, 1) << " dB, peak "
            << Fixed(LevelDb(alone, true) - wholePeak, 1) << " dB against the whole\n";
    }
}

}  // namespace

PcmSound BakeSource(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    PcmSound sound;
    sound.sampleRate = kSampleRate;
    // The source kind also fixes the channel count, which must match the sample layout its
    // renderer returns. Both renderers get the same rate that is stored in the sound.
    if (extension == ".sfx") {
        sound.channels = 1;
        sound.samples = ToPcm16(RenderEffect(LoadEffect(path), kSampleRate));
    } else if (extension == ".score") {
        sound.channels = 2;
        sound.samples = ToPcm16(RenderMusic(LoadScore(path), kSampleRate));
    } else {
        throw SoundError(path, 0, "not a sound source: .sfx is a sound effect, .score is music");
    }
    return sound;
}

std::string DescribeSound(const std::string& name, const PcmSound& sound) {
    // The figures in the first part of the line come from this one-channel version, whatever the
    // channel count.
    std::vector<double> mono = MonoOf(sound);
    Spectrum spectrum = AverageSpectrum(mono, sound.sampleRate);
    std::string line =
        name + ": " + Fixed(sound.seconds(), 3) + " s " + (sound.channels == 1 ? "mono" : "stereo") +
        ", peak " + Fixed(PeakDb(mono), 1) + " dBFS, rms " + Fixed(RmsDb(mono), 1) +
        " dBFS, zero crossings " + Fixed(ZeroCrossingsPerSecond(mono, sound.sampleRate), 0) +
        "/s, centroid " + Fixed(spectrum.CentroidHz(), 0) + " Hz, flatness " +
        Fixed(spectrum.Flatness(100, 10000), 3) + ", strongest " + Fixed(spectrum.DominantHz(), 1) + " Hz (" +
        Fixed(spectrum.PeakToMean(50, 10000), 0) + "x the mean)";
    if (sound.channels > 1) {
        // The peak of a single channel matters for clipping; the average of both hides it.
        double peak = -200;
        for (int c = 0; c < sound.channels; ++c)
            peak = std::max(peak, PeakDb(ChannelOf(sound, c)));
        // Measured only with more than one channel, as baked music is stereo and meant to loop
        // while effects are mono.
        LoopSeam seam = MeasureLoopSeam(sound);
        line += ", channel peak " + Fixed(peak, 1) + " dBFS, seam jump " + Fixed(seam.jumpRatio, 2) +
                " bend " + Fixed(seam.bendRatio, 2);
    }
    return line;
}

int RunSoundBake(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        // args[0] is the program name, so the command is args[1]. The named commands are tested
        // before the plain SOURCE OUT form, which would otherwise take "tracks SCORE" as a source
        // and a target.
        if (args.size() >= 3 && args[1] == "measure") {
            for (size_t i = 2; i < args.size(); ++i)
                out << DescribeSound(args[i], ReadSound(args[i])) << "\n";
            return 0;
        }
        if (args.size() == 3 && args[1] == "tracks") {
            DescribeTracks(LoadScore(args[2]), out);
            return 0;
        }
        if (args.size() == 4 && args[1] == "bake-all") {
            std::filesystem::path sounds(args[2]), target(args[3]);
            // SourcesIn treats an unreadable folder as empty, so without this test a mistyped
            // SOUND_DIR would bake nothing and still return 0.
            if (!std::filesystem::is_directory(sounds)) throw SoundError(args[2], 0, "not a folder");
            std::vector<std::pair<std::string, std::string>> jobs;
            // The extension is appended to the stem as text, so dots inside a name survive:
            // step.1.sfx becomes step.1.wav.
            for (const auto& source : SourcesIn(sounds / "effects", ".sfx"))
                jobs.emplace_back(source.string(), (target / "effects" / source.stem()).string() + ".wav");
            for (const auto& source : SourcesIn(sounds / "music", ".score"))
                jobs.emplace_back(source.string(), (target / "music" / source.stem()).string() + ".ogg");
            BakeAll(jobs);
            return 0;
        }
        // rfind with position 0 tests for a leading dash, so an unknown option gets the usage text
        // rather than being opened as a file.
        if (args.size() == 3 && args[1].rfind("-", 0) != 0 && args[1] != "measure") {
            Bake(args[1], args[2]);
            return 0;
        }
        err << kUsage;
        // Status 2 marks a command line that matched no form; failures while working return 1.
        return 2;
    } catch (const SoundError& e) {
        // Must come before the std::exception handler, which would also catch a SoundError. Its
        // text already starts with the file, while other exceptions get the program's name in
        // front.
        err << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "murkhold-soundbake: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace mh::soundbake
