// Clip construction and validation.
#include "audio/AudioClip.h"

#include <atomic>

#include "core/Log.h"

namespace bp {

namespace {
// Builds clips from PCM sample vectors. Both factories run the same check before allocating, then
// move the samples into the vector that matches their format, so a clip fills one of its two
// vectors and sample() picks it by format_. Serials come from one process-wide atomic counter that
// starts at 1, so clips made on different threads still get different numbers.
std::atomic<uint64_t> g_nextSerial{1};
}

bool AudioClip::validate(const std::string& name, int sampleRate, int channels, size_t count) {
    if (channels != 1 && channels != 2) {
        logError("audio clip '%s': field 'channels' is %d, expected 1 or 2", name.c_str(), channels);
        return false;
    }
    if (sampleRate < 8000 || sampleRate > 192000) {
        logError("audio clip '%s': field 'sampleRate' is %d Hz, expected 8000..192000", name.c_str(),
                 sampleRate);
        return false;
    }
    // The channel count is known to be 1 or 2 by now, so the remainder cannot divide by zero. Five
    // stereo values leave 1 and are refused; an empty vector passes and gives a clip of zero
    // frames.
    if (count % size_t(channels) != 0) {
        logError("audio clip '%s': field 'samples' holds %zu values, not a whole number of %d-channel frames",
                 name.c_str(), count, channels);
        return false;
    }
    return true;
}

AudioClipPtr AudioClip::fromFloat(std::string name, int sampleRate, int channels,
                                  std::vector<float> samples) {
    if (!validate(name, sampleRate, channels, samples.size())) return nullptr;
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = std::move(name);
    c->sampleRate_ = sampleRate;
    c->channels_ = channels;
    c->format_ = Format::Float32;
    // Counted before the move below, which empties the vector.
    c->frames_ = samples.size() / size_t(channels);
    c->f32_ = std::move(samples);
    c->serial_ = g_nextSerial.fetch_add(1);
    return c;
}

AudioClipPtr AudioClip::fromInt16(std::string name, int sampleRate, int channels,
                                  std::vector<int16_t> samples) {
    if (!validate(name, sampleRate, channels, samples.size())) return nullptr;
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = std::move(name);
    c->sampleRate_ = sampleRate;
    c->channels_ = channels;
    c->format_ = Format::Int16;
    c->frames_ = samples.size() / size_t(channels);
    c->i16_ = std::move(samples);
    c->serial_ = g_nextSerial.fetch_add(1);
    return c;
}

float AudioClip::sample(size_t frame, int channel) const {
    // Interleaved layout: frame 3, channel 1 of a stereo clip is value 3 * 2 + 1 = 7. Neither
    // index is checked.
    size_t i = frame * size_t(channels_) + size_t(channel);
    return format_ == Format::Float32 ? f32_[i] : float(i16_[i]) / 32768.f;
}

}  // namespace bp
