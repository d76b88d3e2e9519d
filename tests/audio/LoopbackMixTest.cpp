// What the OpenAL mixer really produces, rendered through its loopback device: pitch
// moves the fundamental, mute and volume scale the output, one-shots add up, and a
// looping clip runs through its seam without a jump. Skipped where OpenAL has no
// loopback device.
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestUtil.h"

using namespace bp;
using bp::test::AudioWorld;
using bp::test::channel;
using bp::test::rms;
using bp::test::sineClip;
using bp::test::zeroCrossingHz;

namespace {

constexpr int kRate = 48000;

struct Loopback : ::testing::Test {
    AudioWorld a{{.backend = AudioDeviceDesc::Backend::Loopback, .loopbackRate = kRate}};
    void SetUp() override {
        if (!a.loopback()) GTEST_SKIP() << "no OpenAL loopback device here";
    }
};

}  // namespace

TEST_F(Loopback, PitchScalesTheFundamental) {
    auto& s = a.source();
    s.clip = sineClip(300, 2.0, kRate);
    s.loop = true;
    const struct {
        float pitch;
        double hz;
    } cases[] = {{1.f, 300}, {2.f, 600}, {2.5f, 750}, {0.5f, 150}};
    for (const auto& c : cases) {
        s.setPitch(c.pitch);
        s.Play();
        a.w.frames(1);
        auto left = channel(a.render(0.5), 0);
        EXPECT_NEAR(zeroCrossingHz(left, kRate), c.hz, c.hz * 0.005) << "pitch " << c.pitch;
    }
}

TEST_F(Loopback, MuteSilencesAndVolumeScalesTheOutput) {
    auto& s = a.source();
    s.clip = sineClip(440, 2.0, kRate);
    s.loop = true;
    s.Play();
    a.w.frames(1);
    const double full = rms(channel(a.render(0.25), 0));
    ASSERT_GT(full, 0.05);
    s.setVolume(0.5f);
    a.w.frames(1);
    a.render(0.05);  // OpenAL ramps gain changes over a few milliseconds
    EXPECT_NEAR(rms(channel(a.render(0.25), 0)) / full, 0.5, 0.01);
    s.mute = true;
    a.w.frames(1);
    a.render(0.05);
    EXPECT_LT(rms(channel(a.render(0.25), 0)), 1e-6);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(Loopback, OneShotsSumWithEachOtherAndTheMainClip) {
    // Render each sound alone on a fresh device, then all together: the mix is the sum.
    auto lowTone = sineClip(220, 1.0, kRate, 0.3f);
    auto highTone = sineClip(990, 1.0, kRate, 0.3f);
    auto renderWith = [&](bool main, bool shotA, bool shotB) {
        AudioWorld b{{.backend = AudioDeviceDesc::Backend::Loopback, .loopbackRate = kRate}};
        auto& s = b.source();
        s.clip = lowTone;
        s.setVolume(0.8f);
        if (main) s.Play();
        if (shotA) s.PlayOneShot(highTone, 0.5f);
        if (shotB) s.PlayOneShot(lowTone, 1.f);
        b.w.frames(1);
        return channel(b.render(0.3), 0);
    };
    auto m = renderWith(true, false, false);
    auto x = renderWith(false, true, false);
    auto y = renderWith(false, false, true);
    auto all = renderWith(true, true, true);
    double maxErr = 0;
    for (size_t i = 0; i < all.size(); ++i)
        maxErr = std::max(maxErr, double(std::abs(all[i] - (m[i] + x[i] + y[i]))));
    EXPECT_LT(maxErr, 1e-4);
    EXPECT_GT(rms(all), rms(m) * 1.5) << "the one-shots are heard";
}

TEST_F(Loopback, ALoopRunsThroughItsSeamWithoutAStep) {
    // 125 whole cycles of 250 Hz in 0.5 s: a seamless loop renders as one smooth sine,
    // so no sample-to-sample step may exceed the sine's steepest slope.
    const int n = kRate / 2;
    const double hz = 250.0;
    std::vector<float> smp(n);
    for (int i = 0; i < n; ++i) smp[i] = 0.5f * float(std::sin(2 * M_PI * hz * i / kRate));
    auto& s = a.source();
    s.clip = AudioClip::fromFloat("loop", kRate, 1, std::move(smp));
    s.loop = true;
    s.Play();
    a.w.frames(1);
    auto left = channel(a.render(1.6), 0);  // three seams
    double peak = 0, worst = 0;
    for (size_t i = 1; i < left.size(); ++i) {
        peak = std::max(peak, double(std::abs(left[i])));
        worst = std::max(worst, double(std::abs(left[i] - left[i - 1])));
    }
    ASSERT_GT(peak, 0.1);
    EXPECT_LT(worst, peak * 2 * M_PI * hz / kRate * 1.02);
}

TEST_F(Loopback, AFinishedClipFreesItsVoiceAndSilencesTheOutput) {
    auto& s = a.source();
    s.clip = sineClip(440, 0.2, kRate);
    s.Play();
    a.w.frames(1);
    a.render(0.3);
    a.w.frames(15);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_LT(rms(channel(a.render(0.1), 0)), 1e-6);
}
