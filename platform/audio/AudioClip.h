// A block of PCM audio kept in memory: mono or stereo, 32-bit float or 16-bit integer
// samples, interleaved, at its own sample rate. Clips are immutable once made and are
// shared (sources, sound slots and the backend's buffer cache all hold the same clip).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bp {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
  public:
    enum class Format { Float32, Int16 };

    // Interleaved samples; float samples are nominally in [-1, 1]. Returns null (and logs
    // the clip name and the bad field) when the channel count is not 1 or 2, the sample
    // rate is outside [8000, 192000] Hz, or the sample count is not a whole number of frames.
    static AudioClipPtr fromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples);
    static AudioClipPtr fromInt16(std::string name, int sampleRate, int channels,
                                  std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    Format format() const { return format_; }
    size_t frames() const { return frames_; }
    double length() const { return double(frames_) / sampleRate_; }  // seconds
    // Sample of one channel as float in [-1, 1]; frame must be < frames().
    float sample(size_t frame, int channel) const;
    const std::vector<float>& floatSamples() const { return f32_; }    // empty for Int16 clips
    const std::vector<int16_t>& int16Samples() const { return i16_; }  // empty for Float32 clips
    // Unique per clip made in this process; backends key their buffer caches on it.
    uint64_t serial() const { return serial_; }

  private:
    AudioClip() = default;
    static bool validate(const std::string& name, int sampleRate, int channels, size_t count);

    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 0;
    Format format_ = Format::Float32;
    size_t frames_ = 0;
    std::vector<float> f32_;
    std::vector<int16_t> i16_;
    uint64_t serial_ = 0;
};

}  // namespace bp
