// Helpers for audio tests: a world with an audio device, test tones, and measurements
// of rendered sound.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "TestWorld.h"
#include "audio/AudioClip.h"
#include "audio/AudioDevice.h"
#include "audio/AudioSource.h"

namespace bp::test {

// The device is declared first so it outlives the world it serves.
struct AudioWorld {
    std::unique_ptr<AudioDevice> device;
    TestWorld w;

    explicit AudioWorld(AudioDeviceDesc desc = {.backend = AudioDeviceDesc::Backend::Silent})
        : device(AudioDevice::open(desc)) {
        device->install(w.world);
    }
    ~AudioWorld() { device->uninstall(w.world); }

    AudioSource& source(const char* name = "Source") {
        return w->createObject(name).addComponent<AudioSource>();
    }
    bool loopback() const { return device->loopbackRate() > 0; }
    // Stereo interleaved.
    std::vector<float> render(double seconds) {
        std::vector<float> out(size_t(2 * std::lround(seconds * device->loopbackRate())));
        device->renderLoopback(out.data(), int(out.size() / 2));
        return out;
    }
};

inline AudioClipPtr sineClip(float hz, double seconds, int rate = 48000, float amp = 0.5f,
                             const char* name = "sine") {
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amp * std::sin(2.0 * M_PI * hz * double(i) / rate);
    return AudioClip::fromFloat(name, rate, 1, std::move(s));
}

// One channel of interleaved stereo.
inline std::vector<float> channel(const std::vector<float>& stereo, int ch) {
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + size_t(ch)];
    return out;
}

inline double rms(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Frequency from rising zero crossings between the first and last crossing.
inline double zeroCrossingHz(const std::vector<float>& x, int rate) {
    long first = -1, last = -1, count = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (first < 0) first = long(i);
            last = long(i);
            ++count;
        }
    }
    return count > 1 ? double(count - 1) * rate / double(last - first) : 0.0;
}

}  // namespace bp::test
