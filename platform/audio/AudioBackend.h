// What the audio device needs from a mixer: a fixed pool of voices, each playing one
// clip with a gain and pitch, and one listener. The device keeps the logical playback
// state (what plays, where in the clip, when it ends) itself, so every backend shows
// the game the same behaviour; a backend only makes (or, silently, records) the sound.
#pragma once

#include <cstdint>

#include "audio/AudioClip.h"
#include "core/Math.h"

namespace bp {

struct VoiceParams {
    float gain = 1.f;   // linear, [0, 1]; already includes mute, volume, scale and master
    float pitch = 1.f;  // playback-rate factor, (0, 3]
    bool loop = false;
    bool spatial = false;       // false: heard at the listener, unattenuated
    Vec3 position{0.f};         // world position (engine axes) when spatial
    float minDistance = 1.f;    // metres: full level inside this distance
    float maxDistance = 500.f;  // metres: attenuation stops here
};

struct ListenerParams {
    Vec3 position{0.f};
    Vec3 forward{0.f, 0.f, 1.f};
    Vec3 up{0.f, 1.f, 0.f};
    float gain = 1.f;  // master volume
};

class AudioBackend {
  public:
    using Voice = uint32_t;  // 0 is "no voice"

    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual bool silent() const { return false; }
    virtual int voiceCapacity() const = 0;

    // A free voice, or 0 when all are taken.
    virtual Voice acquire() = 0;
    // Stops the voice and returns it to the pool.
    virtual void release(Voice v) = 0;
    // Starts `clip` from `offsetSeconds` (clip time) with the given parameters.
    virtual void start(Voice v, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& p) = 0;
    virtual void update(Voice v, const VoiceParams& p) = 0;
    virtual void setPaused(Voice v, bool paused) = 0;
    // Whether the voice is still producing sound (it may run a little past the logical end).
    virtual bool sounding(Voice v) const = 0;

    virtual void setListener(const ListenerParams& l) = 0;
};

}  // namespace bp
