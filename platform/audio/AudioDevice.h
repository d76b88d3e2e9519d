// The audio service: owns the mixer backend (OpenAL Soft, its loopback renderer, or the
// silent one), keeps the enabled sources and listeners, and once per frame, after
// LateUpdate, advances every source's playback and hands the result to the mixer.
//
//   auto audio = bp::AudioDevice::open({.backend = headless ? Backend::Silent : Backend::Auto});
//   audio->install(world);   // world.provide<AudioDevice> + the per-frame system
//
// The device must outlive the World it is installed in, or be uninstalled first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioBackend.h"
#include "audio/AudioSource.h"
#include "core/Handle.h"
#include "core/World.h"

namespace bp {

class AudioListener;
class SilentAudioBackend;
class OpenALAudioBackend;

struct AudioDeviceDesc {
    enum class Backend {
        Auto,      // the sound card when one opens, else silent
        OpenAL,    // the sound card or silent, with a warning when none opens
        Silent,    // headless runs and tests of game logic
        Loopback,  // OpenAL mixing into memory on request (tests that measure the sound)
    };
    Backend backend = Backend::Auto;
    int loopbackRate = 48000;  // Hz, loopback output rate, [8000, 192000]
    int voices = 48;           // mixer voices shared by main clips and one-shots, [4, 255]
    float masterVolume = 1.f;  // [0, 1]
};

class AudioDevice final : public EngineSystem {
  public:
    // Never null: any backend that fails to open falls back to the silent one.
    static std::unique_ptr<AudioDevice> open(const AudioDeviceDesc& desc = {});
    explicit AudioDevice(std::unique_ptr<AudioBackend> backend, float masterVolume = 1.f);
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    void install(World& world);
    void uninstall(World& world);

    const char* backendName() const { return backend_->name(); }
    bool isSilent() const { return backend_->silent(); }
    AudioBackend& backend() { return *backend_; }
    // The silent backend's voice records, or null with another backend.
    const SilentAudioBackend* silentBackend() const;
    // Loopback only: mixes the next `frames` stereo frames into out[2 * frames].
    bool renderLoopback(float* out, int frames);
    int loopbackRate() const;

    float masterVolume() const { return master_; }
    void setMasterVolume(float v);

    // What every known source is doing, for tests and state dumps.
    struct SourceState {
        std::string object;  // scene path of the source's object
        std::string clip;    // the main clip's name; empty when stopped
        bool playing, paused, loop, mute;
        float volume, pitch, time;
        std::vector<AudioSource::OneShotView> oneShots;
    };
    std::vector<SourceState> snapshot() const;

    // Runs one audio update of `dt` real seconds (what afterLateUpdate does each frame).
    void update(double dt);
    void afterLateUpdate(World& world) override;

    // Used by the components.
    void addSource(AudioSource& s);
    void removeSource(AudioSource& s);
    void addListener(AudioListener& l);
    void removeListener(AudioListener& l);
    // A voice for a new sound: a free one, else the oldest one-shot's; 0 when none.
    AudioBackend::Voice acquireVoice(bool forOneShot);
    uint64_t nextShotOrder() { return ++shotOrder_; }
    int voicesStolen() const { return stolen_; }

  private:
    std::unique_ptr<AudioBackend> backend_;
    World* world_ = nullptr;
    float master_ = 1.f;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    uint64_t shotOrder_ = 0;
    int stolen_ = 0;
    bool warnedExhausted_ = false;
};

}  // namespace bp
