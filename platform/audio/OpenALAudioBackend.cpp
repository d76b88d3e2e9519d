// OpenAL Soft implementation of the voice pool. Each voice is one AL source; each clip
// is uploaded once into an AL buffer and cached until no one holds the clip any more.
// Engine axes (+Z forward, left-handed) are turned into OpenAL's right-handed ones by
// negating Z, so the listener's right ear stays on +X.
#include "audio/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/Log.h"

namespace bp {

namespace {

const ALCcontext* g_current = nullptr;

void toAL(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

}  // namespace

struct OpenALAudioBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    bool floatBuffers = false;
    ALint resamplerIndex = -1;

    struct Slot {
        ALuint source = 0;
        bool used = false;
        AudioClipPtr clip;  // keeps the clip (and so its cached buffer) alive while playing
    };
    std::vector<Slot> slots;

    struct Cached {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };
    std::unordered_map<uint64_t, Cached> buffers;
    int releasesSincePurge = 0;

    ~Impl() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& s : slots) {
                alSourceStop(s.source);
                alSourcei(s.source, AL_BUFFER, 0);
                alDeleteSources(1, &s.source);
            }
            for (auto& [serial, c] : buffers) alDeleteBuffers(1, &c.buffer);
            alcMakeContextCurrent(nullptr);
            if (g_current == context) g_current = nullptr;
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    Slot* slot(Voice v) { return v >= 1 && v <= slots.size() && slots[v - 1].used ? &slots[v - 1] : nullptr; }
    const Slot* slot(Voice v) const {
        return v >= 1 && v <= slots.size() && slots[v - 1].used ? &slots[v - 1] : nullptr;
    }

    ALuint bufferFor(const AudioClipPtr& clip) {
        auto it = buffers.find(clip->serial());
        if (it != buffers.end()) return it->second.buffer;
        ALuint buf = 0;
        alGetError();
        alGenBuffers(1, &buf);
        const bool stereo = clip->channels() == 2;
        if (clip->format() == AudioClip::Format::Int16) {
            const auto& s = clip->int16Samples();
            alBufferData(buf, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                         ALsizei(s.size() * sizeof(int16_t)), clip->sampleRate());
        } else if (floatBuffers) {
            const auto& s = clip->floatSamples();
            alBufferData(buf, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, s.data(),
                         ALsizei(s.size() * sizeof(float)), clip->sampleRate());
        } else {
            const auto& s = clip->floatSamples();
            std::vector<int16_t> pcm(s.size());
            for (size_t i = 0; i < s.size(); ++i)
                pcm[i] = int16_t(std::lround(std::clamp(s[i], -1.f, 1.f) * 32767.f));
            alBufferData(buf, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                         ALsizei(pcm.size() * sizeof(int16_t)), clip->sampleRate());
        }
        if (ALenum err = alGetError(); err != AL_NO_ERROR) {
            logError("audio: could not upload clip '%s' (OpenAL error 0x%x)", clip->name().c_str(),
                     unsigned(err));
            alDeleteBuffers(1, &buf);
            return 0;
        }
        buffers[clip->serial()] = {clip, buf};
        return buf;
    }

    void purgeExpired() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    void apply(ALuint src, const VoiceParams& p) const {
        alSourcef(src, AL_GAIN, std::clamp(p.gain, 0.f, 1.f));
        alSourcef(src, AL_PITCH, std::clamp(p.pitch, 0.01f, 3.f));
        alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        if (p.spatial) {
            ALfloat pos[3];
            toAL(p.position, pos);
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(src, AL_POSITION, pos);
            alSourcef(src, AL_REFERENCE_DISTANCE, std::max(p.minDistance, 0.01f));
            alSourcef(src, AL_MAX_DISTANCE, std::max(p.maxDistance, p.minDistance));
            alSourcef(src, AL_ROLLOFF_FACTOR, 1.f);
        } else {
            const ALfloat zero[3] = {0, 0, 0};
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcefv(src, AL_POSITION, zero);
            alSourcef(src, AL_ROLLOFF_FACTOR, 0.f);
        }
    }
};

OpenALAudioBackend::OpenALAudioBackend(std::unique_ptr<Impl> impl, bool loopback)
    : impl_(std::move(impl)), loopback_(loopback) {}

OpenALAudioBackend::~OpenALAudioBackend() = default;

void OpenALAudioBackend::makeCurrent() const {
    if (g_current != impl_->context) {
        alcMakeContextCurrent(impl_->context);
        g_current = impl_->context;
    }
}

namespace {

// ALSA prints its own complaints (nine lines when there is no sound card) straight to
// the terminal; they belong in our log, at debug level.
void alsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (err != 0)
        logDebug("ALSA: %s:%d (%s) %s: %s", file ? file : "?", line, function ? function : "?", text,
                 snd_strerror(err));
    else
        logDebug("ALSA: %s:%d (%s) %s", file ? file : "?", line, function ? function : "?", text);
}

void quietenSoundLibraries() {
    // OpenAL Soft loads the same libasound, so the handler set here is the one it uses.
    snd_lib_error_set_handler(alsaToLog);
    // OpenAL Soft's own error lines: off unless the player asked for them.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::openDevice(int voices) {
    quietenSoundLibraries();
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        logInfo("audio: no sound device opened; using the silent backend");
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context) {
        logWarn("audio: the sound device opened but no OpenAL context could be made (0x%x)",
                unsigned(alcGetError(impl->device)));
        return nullptr;
    }
    std::unique_ptr<OpenALAudioBackend> b(new OpenALAudioBackend(std::move(impl), false));
    b->setup(voices);
    return b;
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::openLoopback(int sampleRate, int voices) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        logWarn("audio: OpenAL has no loopback device (ALC_SOFT_loopback missing)");
        return nullptr;
    }
    auto openLb = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto impl = std::make_unique<Impl>();
    impl->renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLb || !impl->renderSamples) {
        logWarn("audio: OpenAL loopback entry points not found");
        return nullptr;
    }
    impl->device = openLb(nullptr);
    if (!impl->device) {
        logWarn("audio: the OpenAL loopback device did not open");
        return nullptr;
    }
    std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE};
    // Measurements want the mixer's sum, not a limiter's idea of it.
    if (alcIsExtensionPresent(impl->device, "ALC_SOFT_output_limiter")) {
        attrs.push_back(ALC_OUTPUT_LIMITER_SOFT);
        attrs.push_back(ALC_FALSE);
    }
    attrs.push_back(0);
    impl->context = alcCreateContext(impl->device, attrs.data());
    if (!impl->context) {
        logWarn("audio: the OpenAL loopback context did not open at %d Hz (0x%x)", sampleRate,
                unsigned(alcGetError(impl->device)));
        return nullptr;
    }
    std::unique_ptr<OpenALAudioBackend> b(new OpenALAudioBackend(std::move(impl), true));
    b->setup(voices);
    return b;
}

void OpenALAudioBackend::setup(int voices) {
    makeCurrent();
    ALCint rate = 0;
    alcGetIntegerv(impl_->device, ALC_FREQUENCY, 1, &rate);
    outputRate_ = rate;
    if (const ALCchar* n = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER)) deviceName_ = n;
    impl_->floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;

    // The engine loop is pitched up to 2.5x: a band-limited resampler keeps that clean.
    if (alIsExtensionPresent("AL_SOFT_source_resampler")) {
        auto getStringi = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
        ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
        int best = -1, bestScore = -1;
        for (ALint i = 0; getStringi && i < count; ++i) {
            const char* n = getStringi(AL_RESAMPLER_NAME_SOFT, i);
            std::string nm = n ? n : "";
            int score = nm.find("24") != std::string::npos                                             ? 3
                        : nm.find("12") != std::string::npos                                           ? 2
                        : nm.find("Sinc") != std::string::npos || nm.find("sinc") != std::string::npos ? 1
                                                                                                       : 0;
            if (score > bestScore) {
                bestScore = score;
                best = i;
                resampler_ = nm;
            }
        }
        if (bestScore > 0)
            impl_->resamplerIndex = best;
        else
            resampler_.clear();
    }

    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    for (int i = 0; i < voices; ++i) {
        ALuint src = 0;
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) {
            logWarn("audio: OpenAL gave %d of the %d voices asked for", i, voices);
            break;
        }
        if (impl_->resamplerIndex >= 0) alSourcei(src, AL_SOURCE_RESAMPLER_SOFT, impl_->resamplerIndex);
        impl_->slots.push_back({src, false, nullptr});
    }
    logInfo("audio: OpenAL %s '%s' at %d Hz, %zu voices, resampler '%s'", loopback_ ? "loopback" : "device",
            deviceName_.c_str(), outputRate_, impl_->slots.size(),
            resampler_.empty() ? "default" : resampler_.c_str());
}

int OpenALAudioBackend::voiceCapacity() const {
    return int(impl_->slots.size());
}

AudioBackend::Voice OpenALAudioBackend::acquire() {
    for (size_t i = 0; i < impl_->slots.size(); ++i) {
        if (!impl_->slots[i].used) {
            impl_->slots[i].used = true;
            return Voice(i + 1);
        }
    }
    return 0;
}

void OpenALAudioBackend::release(Voice v) {
    Impl::Slot* s = impl_->slot(v);
    if (!s) return;
    makeCurrent();
    alSourceStop(s->source);
    alSourcei(s->source, AL_BUFFER, 0);
    s->used = false;
    s->clip.reset();
    // Buffers of clips nobody holds any more are freed now and then, never while attached.
    if (++impl_->releasesSincePurge >= 64) {
        impl_->releasesSincePurge = 0;
        impl_->purgeExpired();
    }
}

void OpenALAudioBackend::start(Voice v, const AudioClipPtr& clip, double offsetSeconds,
                               const VoiceParams& p) {
    Impl::Slot* s = impl_->slot(v);
    if (!s || !clip) return;
    makeCurrent();
    ALuint buf = impl_->bufferFor(clip);
    if (!buf) return;
    alSourceStop(s->source);
    alSourcei(s->source, AL_BUFFER, ALint(buf));
    s->clip = clip;
    impl_->apply(s->source, p);
    if (offsetSeconds > 0) alSourcef(s->source, AL_SEC_OFFSET, float(offsetSeconds));
    alSourcePlay(s->source);
}

void OpenALAudioBackend::update(Voice v, const VoiceParams& p) {
    if (Impl::Slot* s = impl_->slot(v)) {
        makeCurrent();
        impl_->apply(s->source, p);
    }
}

void OpenALAudioBackend::setPaused(Voice v, bool paused) {
    Impl::Slot* s = impl_->slot(v);
    if (!s) return;
    makeCurrent();
    ALint state = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(s->source);
    if (!paused && state == AL_PAUSED) alSourcePlay(s->source);
}

bool OpenALAudioBackend::sounding(Voice v) const {
    const Impl::Slot* s = impl_->slot(v);
    if (!s) return false;
    makeCurrent();
    ALint state = 0;
    alGetSourcei(s->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenALAudioBackend::setListener(const ListenerParams& l) {
    makeCurrent();
    ALfloat pos[3], f[3], u[3];
    toAL(l.position, pos);
    toAL(l.forward, f);
    toAL(l.up, u);
    const ALfloat orientation[6] = {f[0], f[1], f[2], u[0], u[1], u[2]};
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::clamp(l.gain, 0.f, 1.f));
}

bool OpenALAudioBackend::render(float* out, int frames) {
    if (!loopback_ || !impl_->renderSamples || frames < 0) return false;
    makeCurrent();
    impl_->renderSamples(impl_->device, out, frames);
    return true;
}

size_t OpenALAudioBackend::cachedBuffers() const {
    return impl_->buffers.size();
}

}  // namespace bp
