// Backend choice, the source and listener registry, and the per-frame audio update.
#include "audio/AudioDevice.h"

#include <algorithm>

#include "audio/AudioListener.h"
#include "audio/OpenALAudioBackend.h"
#include "audio/SilentAudioBackend.h"
#include "core/GameObject.h"
#include "core/Log.h"

namespace bp {

// Chooses a mixer backend and drives it once per frame for the sources and listeners registered
// with it. After LateUpdate, update() first hands the mixer the active listener, then lets each
// live source sync its clocks and voices; sources call back into acquireVoice() when a sound needs
// one. Both registries hold references that turn null when a component dies, so each walk tests
// them. Voices belong to the backend's fixed pool, and a source's registered_ flag tells it
// whether it may still reach this device.
std::unique_ptr<AudioDevice> AudioDevice::open(const AudioDeviceDesc& desc) {
    using B = AudioDeviceDesc::Backend;
    const int voices = std::clamp(desc.voices, 4, 255);
    std::unique_ptr<AudioBackend> backend;
    switch (desc.backend) {
        case B::Silent:
            break;
        case B::Loopback:
            backend = OpenALAudioBackend::openLoopback(std::clamp(desc.loopbackRate, 8000, 192000), voices);
            if (!backend) logWarn("audio: loopback requested but unavailable; using the silent backend");
            break;
        case B::OpenAL:
        // Both cases try the sound card; they differ in that Auto falls back to silence without a
        // warning.
        case B::Auto:
            backend = OpenALAudioBackend::openDevice(voices);
            if (!backend && desc.backend == B::OpenAL) logWarn("audio: no sound device; playing silently");
            break;
    }
    // Reached with no backend either because silence was asked for or because opening failed, so
    // the device always has a backend to call.
    if (!backend) backend = std::make_unique<SilentAudioBackend>(voices);
    return std::make_unique<AudioDevice>(std::move(backend), desc.masterVolume);
}

AudioDevice::AudioDevice(std::unique_ptr<AudioBackend> backend, float masterVolume)
    : backend_(std::move(backend)) {
    setMasterVolume(masterVolume);
}

AudioDevice::~AudioDevice() {
    // The world is gone (or was uninstalled); sources still alive just lose their voices.
    for (auto& r : sources_)
        if (AudioSource* s = r.get()) s->registered_ = false;
}

void AudioDevice::install(World& world) {
    if (world_ == &world) return;
    world_ = &world;
    world.provide<AudioDevice>(this);
    world.addSystem(this);
    // Listeners enabled before the device arrived.
    world.forEachObject([&](GameObject& o) {
        // addListener() drops an earlier entry first, so a listener that registered itself already
        // is not listed twice. Sources are not scanned here; they register through attach() when
        // they next play something.
        if (auto* l = o.getComponent<AudioListener>(); l && l->isActiveAndEnabled()) addListener(*l);
    });
}

void AudioDevice::uninstall(World& world) {
    if (world_ != &world) return;
    for (auto& r : sources_) {
        if (AudioSource* s = r.get()) {
            // Must come before the flag is cleared and before the service is withdrawn: Stop(),
            // called from releaseAll(), finds the device through the world and only while
            // registered_ is true. Otherwise the voices would never return to the pool.
            s->releaseAll(*this);
            s->registered_ = false;
        }
    }
    sources_.clear();
    listeners_.clear();
    world.provide<AudioDevice>(nullptr);
    world.removeSystem(this);
    world_ = nullptr;
}

const SilentAudioBackend* AudioDevice::silentBackend() const {
    return dynamic_cast<const SilentAudioBackend*>(backend_.get());
}

bool AudioDevice::renderLoopback(float* out, int frames) {
    auto* al = dynamic_cast<OpenALAudioBackend*>(backend_.get());
    return al && al->render(out, frames);
}

int AudioDevice::loopbackRate() const {
    auto* al = dynamic_cast<const OpenALAudioBackend*>(backend_.get());
    return al && al->isLoopback() ? al->outputRate() : 0;
}

void AudioDevice::setMasterVolume(float v) {
    // NaN needs its own case because clamp would pass it through. The new level reaches the mixer
    // with the next update().
    master_ = std::isnan(v) ? 1.f : std::clamp(v, 0.f, 1.f);
}

void AudioDevice::addSource(AudioSource& s) {
    if (s.registered_) return;
    s.registered_ = true;
    sources_.push_back(Ref<AudioSource>(&s));
}

void AudioDevice::removeSource(AudioSource& s) {
    s.registered_ = false;
    const Ref<AudioSource> r(&s);
    // Also sweeps out references whose source has died.
    std::erase_if(sources_, [&](const Ref<AudioSource>& x) { return x == r || !x; });
}

void AudioDevice::addListener(AudioListener& l) {
    // Removing first moves a re-enabled listener to the back, which is where update() starts
    // looking.
    removeListener(l);
    listeners_.push_back(Ref<AudioListener>(&l));
}

void AudioDevice::removeListener(AudioListener& l) {
    const Ref<AudioListener> r(&l);
    std::erase_if(listeners_, [&](const Ref<AudioListener>& x) { return x == r || !x; });
}

AudioBackend::Voice AudioDevice::acquireVoice(bool forOneShot) {
    if (AudioBackend::Voice v = backend_->acquire()) return v;
    if (forOneShot) {
        // The newest sound is the one the player just caused: the oldest one-shot gives way.
        AudioSource* owner = nullptr;
        uint64_t oldest = 0;
        for (auto& r : sources_) {
            AudioSource* s = r.get();
            if (!s) continue;
            uint64_t o = s->oldestVoicedShot();
            // Zero means the source has no voiced one-shot; real orders start at 1 because
            // nextShotOrder() increments first. With sources answering 7, 0 and 4, the shot with
            // order 4 gives way.
            if (o && (oldest == 0 || o < oldest)) {
                oldest = o;
                owner = s;
            }
        }
        if (owner) {
            // The owner forgets the voice before it goes back to the pool, so it cannot later
            // update or release a voice that now plays another sound.
            AudioBackend::Voice v = owner->surrenderShotVoice(oldest);
            backend_->release(v);
            ++stolen_;
            if (AudioBackend::Voice nv = backend_->acquire()) return nv;
        }
    }
    // Main clips come straight here when the pool is empty, since they never steal, and sync()
    // asks again each frame; the flag keeps that from filling the log.
    if (!warnedExhausted_) {
        warnedExhausted_ = true;
        logWarn("audio: all %d voices are busy; a sound stays unheard", backend_->voiceCapacity());
    }
    return 0;
}

void AudioDevice::update(double dt) {
    ListenerParams lp;
    lp.gain = master_;
    // Back to front, so the latest enabled listener wins. With none active, the defaults stand:
    // the origin, facing +Z, still at the master gain.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
        AudioListener* l = it->get();
        if (!l || !l->isActiveAndEnabled()) continue;
        const Transform& t = l->transform();
        lp.position = t.position();
        lp.forward = t.forward();
        lp.up = t.up();
        break;
    }
    backend_->setListener(lp);

    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    // Walking a copy keeps the loop valid even if a source is added or removed while it runs.
    const std::vector<Ref<AudioSource>> snapshot = sources_;
    for (auto& r : snapshot)
        if (AudioSource* s = r.get()) s->sync(*this, dt);
}

void AudioDevice::afterLateUpdate(World& world) {
    // Real time, not scaled game time, so slowing the game down does not slow the audio clocks.
    update(world.time().unscaledDeltaTime);
}

std::vector<AudioDevice::SourceState> AudioDevice::snapshot() const {
    std::vector<SourceState> out;
    for (auto& r : sources_) {
        const AudioSource* s = r.get();
        if (!s) continue;
        AudioClipPtr c = s->playingClip();
        out.push_back({s->gameObject().path(), c ? c->name() : std::string(), s->isPlaying(), s->isPaused(),
                       s->loop, s->mute, s->volume(), s->pitch(), s->time(), s->oneShots()});
    }
    return out;
}

}  // namespace bp
