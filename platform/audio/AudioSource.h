// A playback channel on a scene object: one main clip (play, pause, unpause, stop,
// loop) plus any number of overlapping one-shots, all under the source's volume, mute
// flag and pitch. The playback state is kept here, advanced by the audio device each
// frame, so it reads the same with the silent backend as with a sound card.
#pragma once

#include <string>
#include <vector>

#include "audio/AudioBackend.h"
#include "audio/AudioClip.h"
#include "core/Component.h"

namespace bp {

class AudioDevice;

class AudioSource : public Component {
    BP_COMPONENT(AudioSource)
    BP_OPS(AudioSource, BP_OP(AudioSource, Play), BP_OP(AudioSource, Pause), BP_OP(AudioSource, UnPause),
           BP_OP(AudioSource, Stop))

  public:
    AudioSource() = default;
    // A copy keeps the settings, not what is playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    AudioClipPtr clip;          // what Play() starts
    bool loop = false;          // read every frame, so it can change while playing
    bool mute = false;          // silences the source and its one-shots; playback goes on
    bool playOnAwake = false;   // Play() whenever the source becomes enabled
    bool spatial = false;       // false: heard at the listener at full level (music, UI, engine)
    float minDistance = 1.f;    // metres, spatial only: full level inside this distance
    float maxDistance = 500.f;  // metres, spatial only

    float volume() const { return volume_; }
    void setVolume(float v);  // saturates to [0, 1]
    float pitch() const { return pitch_; }
    void setPitch(float p);  // playback-rate factor, clamped to [0.01, 3]

    // Starts `clip` from the beginning (restarting it when already playing); no clip: no-op.
    void Play();
    // Pauses the main clip (if playing) and the one-shots that are sounding.
    void Pause();
    void UnPause();
    // Stops the main clip and every one-shot at once.
    void Stop();
    // Plays `oneShot` once on top of whatever plays here, at volume() x volumeScale
    // (volumeScale >= 0; the product saturates at 1). Nothing it does stops another sound.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.f);

    // The main clip is playing (not paused, not stopped). One-shots do not count.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the main clip (clip time, so it runs at `pitch` times real time).
    float time() const { return float(time_); }
    // The clip the main channel is playing or paused on; null when stopped.
    AudioClipPtr playingClip() const { return state_ == State::Stopped ? nullptr : playing_; }

    struct OneShotView {
        std::string clip;
        float volumeScale;
        double time;  // seconds into the clip
        bool paused;
        bool voiced;  // has a mixer voice (false only when the pool was exhausted)
    };
    std::vector<OneShotView> oneShots() const;
    size_t oneShotCount() const { return shots_.size(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class AudioDevice;
    enum class State { Stopped, Playing, Paused };
    struct Shot {
        AudioClipPtr clip;
        float scale = 1.f;
        double time = 0;
        uint64_t order = 0;  // start order across the device, for voice stealing
        AudioBackend::Voice voice = 0;
        bool started = false;
        bool paused = false;
    };

    AudioDevice* device() const;
    void attach();
    // Called by the device after LateUpdate: advances the clocks by `dt` real seconds and
    // brings the mixer's voices in line with the state.
    void sync(AudioDevice& dev, double dt);
    // Gives up the voice of the oldest sounding one-shot; returns its start order or 0.
    uint64_t oldestVoicedShot() const;
    AudioBackend::Voice surrenderShotVoice(uint64_t order);
    void releaseAll(AudioDevice& dev);
    VoiceParams params(float gainScale) const;

    float volume_ = 1.f;
    float pitch_ = 1.f;
    State state_ = State::Stopped;
    AudioClipPtr playing_;
    double time_ = 0;
    bool restart_ = false;
    bool mainStarted_ = false;
    AudioBackend::Voice mainVoice_ = 0;
    std::vector<Shot> shots_;
    std::vector<AudioBackend::Voice> draining_;
    bool registered_ = false;
};

}  // namespace bp
