// The OpenAL Soft mixer: a sound device, or a loopback device that renders into memory
// (tests use it to measure exactly what the mixer makes). OpenAL stays behind this
// header; nothing outside platform/audio sees its types.
#pragma once

#include <memory>
#include <string>

#include "audio/AudioBackend.h"

namespace bp {

class OpenALAudioBackend final : public AudioBackend {
  public:
    // The default output device; null (with a log line) when none opens.
    static std::unique_ptr<OpenALAudioBackend> openDevice(int voices);
    // A device that renders only when asked, as interleaved stereo float at `sampleRate` Hz.
    static std::unique_ptr<OpenALAudioBackend> openLoopback(int sampleRate, int voices);
    ~OpenALAudioBackend() override;

    const char* name() const override { return loopback_ ? "openal-loopback" : "openal"; }
    int voiceCapacity() const override;
    Voice acquire() override;
    void release(Voice v) override;
    void start(Voice v, const AudioClipPtr& clip, double offsetSeconds, const VoiceParams& p) override;
    void update(Voice v, const VoiceParams& p) override;
    void setPaused(Voice v, bool paused) override;
    bool sounding(Voice v) const override;
    void setListener(const ListenerParams& l) override;

    bool isLoopback() const { return loopback_; }
    int outputRate() const { return outputRate_; }
    // Loopback only: mixes the next `frames` frames into out[2 * frames]. False otherwise.
    bool render(float* out, int frames);
    const std::string& deviceName() const { return deviceName_; }
    const std::string& resamplerName() const { return resampler_; }
    // Clip buffers currently uploaded (cached until their clip is gone).
    size_t cachedBuffers() const;

  private:
    struct Impl;
    explicit OpenALAudioBackend(std::unique_ptr<Impl> impl, bool loopback);
    void makeCurrent() const;
    // Sources, resampler choice and buffer formats, once the context exists.
    void setup(int voices);

    std::unique_ptr<Impl> impl_;
    bool loopback_;
    int outputRate_ = 0;
    std::string deviceName_;
    std::string resampler_;
};

}  // namespace bp
