/*
 * Mirrors the world's AudioSources onto OpenAL sources, one Voice for each, keyed by address.
 * Update runs the cycle: Sync starts, adjusts or releases each voice to match its AudioSource,
 * then voices not seen in that pass are dropped. Clips held whole share one cached buffer per clip
 * id, while streaming clips decode into a small ring of buffers that Refill keeps queued, so
 * Update has to be called often enough to keep them fed. Without a context, MakeCurrent returns
 * false, the device work is skipped and Query answers from the AudioSource alone.
 */
#include "platform/openal/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {

ALenum Format(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// One AudioSource as the device sees it.
struct Voice {
    // Tells a living source from a new one that was allocated at the same address, which the map
    // key alone cannot do.
    Weak<AudioSource> source;
    ALuint al = 0;  // 0 while the source is not playing
    uint64_t clipId = 0;
    // Compared with the source's own count in Sync, so playing the same clip again restarts it
    // although clipId is unchanged.
    uint64_t playCount = 0;
    bool streaming = false;
    int channels = 1;
    int rate = 0;
    std::unique_ptr<AudioStream> stream;
    std::vector<ALuint> streamBuffers;  // made when the voice first streams
    std::vector<ALuint> idleBuffers;    // stream buffers not in the queue
    bool streamEnded = false;           // every frame of a non-looping stream is queued
    uint64_t seenFrame = 0;
};

}  // namespace

struct OpenAlAudio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string deviceName;
    std::unordered_map<const AudioSource*, Voice> voices;
    // Generated OpenAL sources waiting for reuse. Release puts them here instead of deleting them,
    // and their position and rolloff settings stay valid.
    std::vector<ALuint> freeSources;
    std::unordered_map<uint64_t, ALuint> clipBuffers;  // by AudioClip::id
    // Shared by all voices: alBufferData copies the samples before Fill returns, so the next voice
    // may overwrite them.
    std::vector<int16_t> scratch;
    uint64_t frame = 0;

    // The current context is global to the process, so each public entry point that touches the
    // device checks it first in case other code has switched it.
    bool MakeCurrent() const {
        if (!context) return false;
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
        return true;
    }

    ALuint AcquireSource() {
        if (!freeSources.empty()) {
            ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        // Clears any older error, so that the check below speaks only for alGenSources.
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;  // the device's source limit: this one stays silent
        // A 2D game: every source sits on the listener, unpanned and unattenuated.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        return s;
    }

    // Returns 0 on failure and caches nothing then, so the upload is tried again the next time the
    // clip starts. Cached buffers stay until the destructor, as other voices may be playing from
    // them.
    ALuint ClipBuffer(const AudioClip& clip) {
        if (auto it = clipBuffers.find(clip.id()); it != clipBuffers.end()) return it->second;
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR) return 0;
        const std::vector<int16_t>& samples = clip.samples();
        alBufferData(b, Format(clip.channels()), samples.data(), ALsizei(samples.size() * sizeof(int16_t)),
                     clip.sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return 0;
        }
        clipBuffers[clip.id()] = b;
        return b;
    }

    // Order matters: a buffer still attached to a source cannot be deleted, so the source is
    // stopped and detached before the stream buffers go. Calling it on an idle voice is harmless,
    // and the zeroed al makes Sync start afresh.
    void Release(Voice& v) {
        if (v.al) {
            alSourceStop(v.al);
            alSourcei(v.al, AL_BUFFER, 0);  // also empties a stopped source's queue
            freeSources.push_back(v.al);
            v.al = 0;
        }
        if (!v.streamBuffers.empty()) {
            alDeleteBuffers(ALsizei(v.streamBuffers.size()), v.streamBuffers.data());
            v.streamBuffers.clear();
        }
        v.idleBuffers.clear();
        v.stream.reset();
        v.clipId = 0;
    }

    // Decodes the next chunk into b; a looping stream wraps round to its start. False at the end.
    bool Fill(Voice& v, ALuint b, bool loop) {
        // Counted in frames, not samples, with a floor of 256 so that a low rate still gives a
        // usable buffer.
        size_t chunk = std::max<size_t>(size_t(v.rate) / kStreamChunkDivisor, 256);
        scratch.resize(chunk * size_t(v.channels));
        size_t have = 0;
        bool rewoundEmpty = false;
        // With a chunk of 1000 frames and 300 left, a looping stream reads 300, gets 0, rewinds
        // and reads 700 more, so the loop has no gap. A non-looping one queues just the 300 and
        // returns false on the next call.
        while (have < chunk) {
            size_t got = v.stream->Read(scratch.data() + have * size_t(v.channels), chunk - have);
            have += got;
            if (got > 0) {
                rewoundEmpty = false;
                continue;
            }
            if (!loop || rewoundEmpty) break;
            v.stream->Rewind();
            rewoundEmpty = true;  // a stream that yields nothing right after a rewind has nothing at all
        }
        if (have == 0) return false;
        alBufferData(b, Format(v.channels), scratch.data(),
                     ALsizei(have * size_t(v.channels) * sizeof(int16_t)), v.rate);
        return true;
    }

    // Takes back played buffers, fills and queues them again, then makes sure the source is
    // running. It needs v.stream to be open and v.al to be valid.
    void Refill(Voice& v, bool loop) {
        ALint processed = 0;
        alGetSourcei(v.al, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.al, 1, &b);
            v.idleBuffers.push_back(b);
        }
        // Looping may be switched on after the last frame was queued; clearing the flag lets Fill
        // rewind and carry on.
        if (loop) v.streamEnded = false;
        while (!v.idleBuffers.empty() && !v.streamEnded) {
            // The buffer leaves the idle list only once it is queued, so a failed Fill does not
            // lose it.
            ALuint b = v.idleBuffers.back();
            if (!Fill(v, b, loop)) {
                v.streamEnded = true;
                break;
            }
            alSourceQueueBuffers(v.al, 1, &b);
            v.idleBuffers.pop_back();
        }
        // A frame long enough to drain the queue stops the source; start it again on what is queued.
        ALint state = 0, queued = 0;
        alGetSourcei(v.al, AL_SOURCE_STATE, &state);
        alGetSourcei(v.al, AL_BUFFERS_QUEUED, &queued);
        // A finished stream has nothing queued once its buffers are taken back, so it is not
        // started again here.
        if (state != AL_PLAYING && queued > 0) alSourcePlay(v.al);
    }

    // Leaves the voice playing the clip from a clean source, whether it was idle or busy with
    // another clip. On false the voice holds no OpenAL source, so Sync tries again next frame.
    bool Start(Voice& v, const AudioSource& s) {
        const AudioClip& clip = *s.clip;
        if (!v.al) v.al = AcquireSource();
        if (!v.al) return false;
        alSourceStop(v.al);
        // Detaching also empties a stream's queue, which is what allows all stream buffers to be
        // counted as idle further down.
        alSourcei(v.al, AL_BUFFER, 0);
        v.clipId = clip.id();
        v.playCount = s.playCount();
        v.streaming = clip.streaming();
        v.channels = clip.channels();
        v.rate = clip.sampleRate();
        if (!v.streaming) {
            ALuint b = ClipBuffer(clip);
            if (!b) {
                Release(v);
                return false;
            }
            alSourcei(v.al, AL_BUFFER, ALint(b));
            alSourcei(v.al, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
            // The source may have begun before this frame (or before the backend existed): join it there.
            alSourcef(v.al, AL_SEC_OFFSET, std::clamp(s.time(), 0.f, clip.length()));
        } else {
            if (v.streamBuffers.empty()) {
                v.streamBuffers.resize(kStreamBuffers);
                alGetError();
                alGenBuffers(kStreamBuffers, v.streamBuffers.data());
                if (alGetError() != AL_NO_ERROR) {
                    v.streamBuffers.clear();
                    Release(v);
                    return false;
                }
            }
            v.idleBuffers = v.streamBuffers;
            v.stream = clip.OpenStream();
            v.streamEnded = false;
            alSourcei(v.al, AL_LOOPING, AL_FALSE);  // a stream loops by rewinding its decoder
            Refill(v, s.loop);                      // may have started the source already
        }
        ALint state = 0;
        alGetSourcei(v.al, AL_SOURCE_STATE, &state);
        // Playing a source that already plays would restart it from the beginning, hence the check
        // after Refill.
        if (state != AL_PLAYING) alSourcePlay(v.al);
        return true;
    }

    void Sync(Voice& v, const AudioSource& s) {
        const AudioClip* clip = s.clip;
        if (!s.isPlaying() || !clip || clip->frameCount() == 0) {
            Release(v);
            return;
        }
        // A one-shot that has run out on the device keeps its al and playCount, so it is not
        // replayed while the AudioSource still reports playing.
        if (!v.al || v.clipId != clip->id() || v.playCount != s.playCount()) {
            if (!Start(v, s)) return;
        }
        alSourcef(v.al, AL_GAIN, s.OutputGain());
        // OpenAL takes no negative pitch, so -1 sounds forwards at normal speed.
        alSourcef(v.al, AL_PITCH, std::fabs(s.pitch));
        if (v.streaming) {
            Refill(v, s.loop);
        } else {
            alSourcei(v.al, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        }
    }
};

OpenAlAudio::OpenAlAudio() : OpenAlAudio(Options{}) {}

OpenAlAudio::OpenAlAudio(Options options) : impl_(std::make_unique<Impl>()) {
    // The context stays null, which puts every later call on the silent path.
    if (!options.enabled) return;
    const char* name = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
    impl_->device = alcOpenDevice(name);
    if (!impl_->device) {
        Log::Info("Sound: no audio device" + (name ? " named " + options.deviceName : std::string()) +
                  "; playing silently");
        return;
    }
    impl_->context = alcCreateContext(impl_->device, nullptr);
    if (!impl_->context || !alcMakeContextCurrent(impl_->context)) {
        Log::Info("Sound: the audio device cannot be used; playing silently");
        if (impl_->context) alcDestroyContext(impl_->context);
        alcCloseDevice(impl_->device);
        impl_->context = nullptr;
        impl_->device = nullptr;
        return;
    }
    if (const ALCchar* n = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER)) impl_->deviceName = n;
}

OpenAlAudio::~OpenAlAudio() {
    Impl& m = *impl_;
    if (!m.MakeCurrent()) return;
    // Teardown runs from users to owners: voices give their sources back, the sources are deleted,
    // and only then the clip buffers they were attached to. The context is made non-current before
    // it is destroyed, and the device closes last.
    for (auto& [key, voice] : m.voices)
        m.Release(voice);
    if (!m.freeSources.empty()) alDeleteSources(ALsizei(m.freeSources.size()), m.freeSources.data());
    for (auto& [id, buffer] : m.clipBuffers)
        alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.context);
    alcCloseDevice(m.device);
}

void OpenAlAudio::Update(World& world) {
    Impl& m = *impl_;
    if (!m.MakeCurrent()) return;  // silent: the sources' own state is all there is
    ++m.frame;
    for (AudioSource* s : world.FindObjectsOfType<AudioSource>()) {
        Voice& v = m.voices[s];
        if (v.source.Get() != s) {
            // A new source, or a new one where a destroyed one used to be.
            m.Release(v);
            v = Voice{};
            v.source = s;
        }
        // Marks the voice as present; the sweep below removes those whose mark is from an earlier
        // frame.
        v.seenFrame = m.frame;
        m.Sync(v, *s);
    }
    // Sources that were disabled, deactivated or destroyed since the last frame fall silent.
    for (auto it = m.voices.begin(); it != m.voices.end();) {
        if (it->second.seenFrame != m.frame) {
            m.Release(it->second);
            it = m.voices.erase(it);
        } else {
            ++it;
        }
    }
}

void OpenAlAudio::SetMasterGain(float gain) {
    // Set on the listener, so it scales all voices on top of their own gain; 1.5 is held to 1.
    // Without a device the value is not kept.
    if (impl_->MakeCurrent()) alListenerf(AL_GAIN, std::clamp(gain, 0.f, 1.f));
}

bool OpenAlAudio::hasDevice() const {
    return impl_->context != nullptr;
}

std::string OpenAlAudio::deviceName() const {
    return impl_->deviceName;
}

OpenAlAudio::SourceState OpenAlAudio::Query(const AudioSource& source) const {
    const Impl& m = *impl_;
    SourceState state;
    auto it = m.voices.find(&source);
    // The address alone may belong to a destroyed source, so the weak reference has to agree.
    bool mirrored = it != m.voices.end() && it->second.source.Get() == &source;
    if (m.MakeCurrent() && mirrored) {
        const Voice& v = it->second;
        if (!v.al) return state;  // mirrored as stopped
        ALint alState = 0, looping = 0, queued = 0;
        alGetSourcei(v.al, AL_SOURCE_STATE, &alState);
        alGetSourcef(v.al, AL_GAIN, &state.gain);
        alGetSourcef(v.al, AL_PITCH, &state.pitch);
        alGetSourcei(v.al, AL_LOOPING, &looping);
        state.playing = alState == AL_PLAYING;
        state.streaming = v.streaming;
        // The OpenAL flag is off for streams, which loop by rewinding, so the answer comes from
        // the AudioSource.
        state.loop = v.streaming ? source.loop : looping == AL_TRUE;
        if (v.streaming) alGetSourcei(v.al, AL_BUFFERS_QUEUED, &queued);
        state.queuedBuffers = queued;
        return state;
    }
    // With no device, or before Update has met this source, the state is worked out from the
    // AudioSource; queuedBuffers keeps its default.
    bool playing = source.isPlaying() && source.clip;
    state.playing = playing;
    state.gain = playing ? source.OutputGain() : 0;
    state.pitch = std::fabs(source.pitch);
    state.loop = source.loop;
    state.streaming = source.clip && source.clip->streaming();
    return state;
}

size_t OpenAlAudio::voiceCount() const {
    size_t n = 0;
    // Voices whose source is stopped stay in the map with al at 0 and are not counted.
    for (const auto& [key, voice] : impl_->voices)
        if (voice.al) ++n;
    return n;
}

size_t OpenAlAudio::cachedClipCount() const {
    return impl_->clipBuffers.size();
}

}  // namespace mh
