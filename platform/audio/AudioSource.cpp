// Playback state of a source and its mirroring onto mixer voices.
#include "audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioDevice.h"
#include "core/GameObject.h"
#include "core/World.h"

namespace bp {

// Keeps what a source plays as plain state and mirrors it onto mixer voices once per frame.
// Play(), Pause(), UnPause() and PlayOneShot() only record what is wanted; sync(), called by the
// device, advances the clocks, obtains voices and starts them, while Stop() gives voices back at
// once. Sounds that reach their end pass their voice to draining_, where it stays until the mixer
// has finished it. Losing or lacking a voice never stops a clock, so timing is the same whether or
// not a sound is heard. A copied source starts stopped, unregistered and without voices.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      loop(o.loop),
      mute(o.mute),
      playOnAwake(o.playOnAwake),
      spatial(o.spatial),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance),
      volume_(o.volume_),
      pitch_(o.pitch_) {}

AudioSource::~AudioSource() = default;

void AudioSource::setVolume(float v) {
    volume_ = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f);
}

void AudioSource::setPitch(float p) {
    // The lower bound keeps the rate above zero, so a playing clip's clock always moves forward.
    pitch_ = std::isnan(p) ? 1.f : std::clamp(p, 0.01f, 3.f);
}

AudioDevice* AudioSource::device() const {
    return world().service<AudioDevice>();
}

void AudioSource::attach() {
    if (registered_) return;
    if (AudioDevice* dev = device()) dev->addSource(*this);
}

void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled()) return;
    attach();
    // A reference of its own, so assigning another clip to the public field does not disturb the
    // current sound until the next Play().
    playing_ = clip;
    time_ = 0;
    state_ = State::Playing;
    // Makes the next sync() start from zero, reusing a voice already held, and keeps the clock
    // still until then.
    restart_ = true;
}

void AudioSource::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
    // Includes shots queued this frame; sync() starts those and pauses them straight away.
    for (auto& s : shots_) s.paused = true;
}

void AudioSource::UnPause() {
    if (state_ == State::Paused) state_ = State::Playing;
    for (auto& s : shots_) s.paused = false;
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    time_ = 0;
    restart_ = false;
    mainStarted_ = false;
    // The flag is checked first because the device clears it when it is destroyed or uninstalled;
    // from then on there are no voices to return.
    AudioDevice* dev = registered_ ? device() : nullptr;
    if (dev) {
        if (mainVoice_) dev->backend().release(mainVoice_);
        for (auto& s : shots_)
            if (s.voice) dev->backend().release(s.voice);
    }
    mainVoice_ = 0;
    shots_.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    attach();
    Shot s;
    s.clip = oneShot;
    // No upper limit here: params() caps the product with the volume, so volume 0.5 with scale 3
    // plays at 1.
    s.scale = std::isnan(volumeScale) ? 0.f : std::max(volumeScale, 0.f);
    AudioDevice* dev = registered_ ? device() : nullptr;
    s.order = dev ? dev->nextShotOrder() : 0;
    shots_.push_back(std::move(s));
}

std::vector<AudioSource::OneShotView> AudioSource::oneShots() const {
    std::vector<OneShotView> out;
    out.reserve(shots_.size());
    for (const auto& s : shots_)
        out.push_back({s.clip->name(), s.scale, s.time, s.paused, s.voice != 0 || !s.started});
    return out;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (!registered_) return;
    if (AudioDevice* dev = device()) {
        // Has to precede removeSource(), which clears the flag Stop() needs to find the device.
        releaseAll(*dev);
        dev->removeSource(*this);
    }
}

void AudioSource::releaseAll(AudioDevice& dev) {
    Stop();
    // Cuts off sounds still finishing, since no later sync() will come to release them.
    for (auto v : draining_) dev.backend().release(v);
    draining_.clear();
}

VoiceParams AudioSource::params(float gainScale) const {
    VoiceParams p;
    // Muting only zeroes the gain, so clocks and voices carry on and unmuting is heard at the
    // right place in the clip.
    p.gain = mute ? 0.f : std::min(volume_ * gainScale, 1.f);
    p.pitch = pitch_;
    p.spatial = spatial;
    if (spatial) p.position = transform().position();
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    return p;
}

uint64_t AudioSource::oldestVoicedShot() const {
    uint64_t best = 0;
    for (const auto& s : shots_)
        if (s.voice && (best == 0 || s.order < best)) best = s.order;
    return best;
}

// Hands the voice over to the caller, who must release it; returns 0 if no voiced shot has this
// order.
AudioBackend::Voice AudioSource::surrenderShotVoice(uint64_t order) {
    for (auto& s : shots_) {
        if (s.order == order && s.voice) {
            AudioBackend::Voice v = s.voice;
            s.voice = 0;  // it keeps its place in time, unheard
            return v;
        }
    }
    return 0;
}

void AudioSource::sync(AudioDevice& dev, double dt) {
    AudioBackend& be = dev.backend();
    // Clip time: at pitch 2, a 0.016 s frame moves the clocks on by 0.032 s.
    const double step = dt * pitch_;

    // Voices whose sound ended logically are let go once the mixer has finished them.
    std::erase_if(draining_, [&](AudioBackend::Voice v) {
        if (be.sounding(v)) return false;
        be.release(v);
        return true;
    });

    // 1. Clocks of what was already sounding.
    if (state_ == State::Playing && mainStarted_ && !restart_ && playing_) {
        time_ += step;
        const double len = playing_->length();
        if (time_ >= len) {
            // An empty clip cannot loop: fmod by zero would turn the clock into NaN, so it ends
            // instead.
            if (loop && len > 0) {
                // Keeps the overshoot: 2.52 s into a 2.5 s loop becomes 0.02 s, not 0.
                time_ = std::fmod(time_, len);
            } else {
                state_ = State::Stopped;
                time_ = 0;
                mainStarted_ = false;
                if (mainVoice_) draining_.push_back(mainVoice_);
                mainVoice_ = 0;
            }
        }
    }
    std::erase_if(shots_, [&](Shot& s) {
        // A shot not yet started keeps its clock at zero until step 3 has run, so the frame it was
        // asked for in is not counted.
        if (!s.started || s.paused) return false;
        s.time += step;
        if (s.time < s.clip->length()) return false;
        if (s.voice) draining_.push_back(s.voice);
        return true;
    });

    // 2. The main clip: (re)start, or pick up a voice it could not get before.
    const bool wantMain = state_ != State::Stopped && playing_;
    if (wantMain && (restart_ || !mainVoice_)) {
        if (!mainVoice_) mainVoice_ = dev.acquireVoice(false);
        if (mainVoice_) {
            VoiceParams p = params(1.f);
            p.loop = loop;
            // A restart begins at zero; a clip that had no voice joins at its running clock, for
            // example 3 s in, as if it had been heard all along.
            be.start(mainVoice_, playing_, restart_ ? 0.0 : time_, p);
            if (state_ == State::Paused) be.setPaused(mainVoice_, true);
        }
        restart_ = false;
        // Set even when no voice was free, so the clip runs and ends on time unheard.
        mainStarted_ = true;
    }
    if (mainVoice_) {
        VoiceParams p = params(1.f);
        // Looping is set here rather than in params(), because one-shots share params() and must
        // not loop.
        p.loop = loop;
        be.update(mainVoice_, p);
        be.setPaused(mainVoice_, state_ == State::Paused);
    }

    // 3. One-shots: new ones start now; all follow the source's level and pitch.
    for (auto& s : shots_) {
        if (!s.started) {
            s.started = true;
            // This shot has no voice yet, so the search for the oldest voiced shot cannot pick it.
            // A shot that gets 0 here is not retried, unlike the main clip.
            s.voice = dev.acquireVoice(true);
            // The steal may have taken a voice from this very source; that shot stays silent.
            if (s.voice) be.start(s.voice, s.clip, 0.0, params(s.scale));
            if (s.voice && s.paused) be.setPaused(s.voice, true);
            continue;
        }
        if (s.voice) {
            be.update(s.voice, params(s.scale));
            be.setPaused(s.voice, s.paused);
        }
    }
}

}  // namespace bp
