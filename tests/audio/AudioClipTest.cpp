/*
 * Builds WAV and Ogg bytes in memory, writes them as assets and loads them back as AudioClip, so
 * every expected length, rate and sample comes from the code that made the sound. The tests follow
 * a clip from choosing its format by content, through decoding whole or streaming, to reading a
 * stream in chunks, rewinding it and outliving the clip. The last test feeds in damaged files,
 * where a load has to give null and log the reason.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/AudioFixtures.h"
#include "platform/audio/AudioClip.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using test::Ogg;
using test::Tone;
using test::Wav;
using test::WorldTest;

// Drains a stream from where it stands until Read returns 0. Read counts in frames, not samples,
// so both the buffer and the copied range are multiplied by the channel count. Only the frames a
// read returned are kept, which matters for a short last chunk; reads, if given, receives the
// number of non-empty reads.
std::vector<int16_t> ReadAll(AudioStream& stream, int channels, size_t chunkFrames, int* reads = nullptr) {
    std::vector<int16_t> all, chunk(chunkFrames * size_t(channels));
    int count = 0;
    while (size_t got = stream.Read(chunk.data(), chunkFrames)) {
        all.insert(all.end(), chunk.begin(), chunk.begin() + long(got * size_t(channels)));
        ++count;
        if (count > 100000) break;  // a stream that never ends fails below instead of hanging
    }
    if (reads) *reads = count;
    return all;
}

TEST_F(WorldTest, ClipsKnowTheirLengthWhateverTheFormat) {
    struct Case {
        const char* path;
        std::string bytes;
        int channels;
        int rate;
        size_t frames;
    };
    const Case cases[] = {
        {"sounds/mono.wav", Wav(8000, 1, Tone(8000, 1, 4000)), 1, 8000, 4000},
        {"sounds/stereo.wav", Wav(22050, 2, Tone(22050, 2, 11025)), 2, 22050, 11025},
        {"sounds/extensible.wav", Wav(44100, 2, Tone(44100, 2, 4410), true), 2, 44100, 4410},
        {"sounds/mono.ogg", Ogg(22050, 1, Tone(22050, 1, 16537)), 1, 22050, 16537},
        {"sounds/stereo.ogg", Ogg(44100, 2, Tone(44100, 2, 22050)), 2, 44100, 22050},
        // Named for the wrong format on purpose: the loader goes by content.
        {"sounds/really-ogg.wav", Ogg(22050, 1, Tone(22050, 1, 2205)), 1, 22050, 2205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WriteAsset(c.path, c.bytes);
        const AudioClip* clip = Assets::Load<AudioClip>(c.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->sampleRate(), c.rate);
        EXPECT_EQ(clip->frameCount(), c.frames);
        // Length is frames over rate, whatever the channel count: 16537 frames at 22050 Hz last
        // just under 0.75 s.
        EXPECT_NEAR(clip->length(), double(c.frames) / c.rate, 1e-6);
        EXPECT_FALSE(clip->streaming());
        // Samples are interleaved, so 11025 stereo frames are 22050 values.
        EXPECT_EQ(clip->samples().size(), c.frames * size_t(c.channels));
    }
    // Decoding is lossy, but the tone must survive it: compare the energy of the first 0.1 s.
    const AudioClip* ogg = Assets::Load<AudioClip>("sounds/mono.ogg");
    // A tone depends only on frame number and rate, so this short one equals the beginning of the
    // 16537 frames that were encoded.
    std::vector<int16_t> original = Tone(22050, 1, 2205);
    double error = 0, signal = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        signal += double(original[i]) * original[i];
        error += std::pow(double(original[i]) - ogg->samples()[i], 2);
    }
    // The squared difference may reach 5 % of the tone's own energy. That is strict about timing
    // as well: a shift of two frames at this rate already costs about 6 %.
    EXPECT_LT(error, signal * 0.05);
}

TEST_F(WorldTest, LongOggStreamsAndADescriptorChoosesEitherWay) {
    const int rate = 8000;
    // Just over the threshold; a tone at a low rate keeps the file small and the encoding quick.
    int longFrames = int(AudioClip::kStreamLongerThanSeconds * rate) + rate / 2;
    WriteAsset("music/long.ogg", Ogg(rate, 1, Tone(rate, 1, longFrames)));
    WriteAsset("music/short.ogg", Ogg(rate, 1, Tone(rate, 1, rate * 3)));
    // The two descriptors each reverse what length alone would choose: three seconds are streamed,
    // and the long file is decoded whole.
    WriteAsset("music/short-streamed.json", R"({ "file": "music/short.ogg", "streaming": true })");
    WriteAsset("music/long-decoded.json", R"({ "file": "music/long.ogg", "streaming": false })");

    struct Case {
        const char* path;
        bool streaming;
        size_t frames;
    };
    const Case cases[] = {
        {"music/long.ogg", true, size_t(longFrames)},
        {"music/short.ogg", false, size_t(rate * 3)},
        {"music/short-streamed.json", true, size_t(rate * 3)},
        {"music/long-decoded.json", false, size_t(longFrames)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const AudioClip* clip = Assets::Load<AudioClip>(c.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->streaming(), c.streaming);
        EXPECT_EQ(clip->frameCount(), c.frames);  // known before a single frame is decoded
        // A streaming clip holds no samples in memory; a decoded one must hold some.
        EXPECT_EQ(clip->samples().empty(), c.streaming);
    }
    // The clip is named after the descriptor that was loaded, not after the sound file it points
    // to.
    EXPECT_EQ(Assets::Load<AudioClip>("music/short-streamed.json")->name(), "short-streamed");
}

TEST_F(WorldTest, StreamReadsChunksToTheEndAndStartsOverAfterRewind) {
    // The extra 123 frames keep the length from being a multiple of any chunk size used below, so
    // each pass ends in a short read.
    const int rate = 22050, channels = 2, frames = rate * 2 + 123;
    std::string bytes = Ogg(rate, channels, Tone(rate, channels, frames));
    WriteAsset("music/track.ogg", bytes);
    WriteAsset("music/track.json", R"({ "file": "music/track.ogg", "streaming": true })");
    // The same bytes are reached in two ways: the descriptor asks for streaming, while the direct
    // path decodes two seconds whole.
    const AudioClip* streamed = Assets::Load<AudioClip>("music/track.json");
    const AudioClip* decoded = Assets::Load<AudioClip>("music/track.ogg");
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(decoded, nullptr);

    auto stream = streamed->OpenStream();
    int reads = 0;
    std::vector<int16_t> first = ReadAll(*stream, channels, 4096, &reads);
    // Rounded up: 44223 frames make ten full reads of 4096 and an eleventh of 3263.
    EXPECT_EQ(reads, (frames + 4095) / 4096);  // chunk after chunk, the last one short
    EXPECT_EQ(first.size(), size_t(frames) * channels);
    EXPECT_EQ(first, decoded->samples());  // the same sound as decoding it whole
    // Room for four stereo frames, the count asked for in the next call.
    int16_t dummy[8];
    EXPECT_EQ(stream->Read(dummy, 4), 0u);  // and it stays at the end

    stream->Rewind();
    // Another chunk size has to give the same samples, so nothing may be lost or repeated where
    // chunks meet.
    EXPECT_EQ(ReadAll(*stream, channels, 1000), first);

    // A decoded clip streams from memory the same way, and a stream outlives its clip.
    auto fromMemory = decoded->OpenStream();
    // Clearing lets go of the loaded clips, so streamed and decoded must not be used after this;
    // the open stream has to keep alive the samples it reads.
    Assets::Clear();
    EXPECT_EQ(ReadAll(*fromMemory, channels, 777), first);
}

TEST_F(WorldTest, DamagedSoundFilesAreRefusedWithTheReason) {
    // Cut to 200 bytes further down, this still starts with the Ogg signature, so it is recognised
    // as Ogg and fails only when the decoder opens it.
    std::string ogg = Ogg(8000, 1, Tone(8000, 1, 8000));
    struct Case {
        const char* path;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"sounds/empty.ogg", "", "neither a WAV nor an Ogg Vorbis file"},
        {"sounds/text.wav", "hello", "neither a WAV nor an Ogg Vorbis file"},
        {"sounds/bad.wav", "RIFF....WAVEjunk", "only 8- or 16-bit PCM"},
        {"sounds/headers-only.ogg", ogg.substr(0, 200), "not a readable Ogg Vorbis stream"},
        {"sounds/garbage.ogg", "OggS" + std::string(500, 'x'), "not a readable Ogg Vorbis stream"},
        {"sounds/missing.json", R"({ "file": "sounds/nothing-here.ogg" })",
         "sounds/nothing-here.ogg is missing"},
        {"sounds/typo.json", R"({ "file": "sounds/x.ogg", "streamin": true })", "streamin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The first two rows expect the same text, so an old log line would let the second pass
        // without reporting anything.
        log.Clear();
        WriteAsset(c.path, c.bytes);
        EXPECT_EQ(Assets::Load<AudioClip>(c.path), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason));
    }
}

}  // namespace
}  // namespace mh
