// Measured levels of the synthesized clips: nothing clips, nothing is near silent, no
// offset, the loops wrap without a click, the one-shots end in silence, and the loudest
// moments of play (crash, finish) still fit the mixer's output through the loopback
// device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/AudioTestUtil.h"
#include "game/sounds/GameClips.h"

using namespace bp;
using bp::test::AudioWorld;

namespace {

double dbfs(double v) {
    return v > 0 ? 20 * std::log10(v) : -999.0;
}

std::vector<float> channelOf(const AudioClip& c, int ch) {
    std::vector<float> x(c.frames());
    for (size_t i = 0; i < x.size(); ++i) x[i] = c.sample(i, ch);
    return x;
}

// How far sample i lies from the straight line through the two before it (the loop
// wraps, so index arithmetic is circular). A click is a sample far off that line.
double predictionError(const std::vector<float>& x, long i) {
    const long n = long(x.size());
    auto at = [&](long k) { return double(x[size_t(((k % n) + n) % n)]); };
    return std::abs(at(i) - (2 * at(i - 1) - at(i - 2)));
}

struct ClipSpec {
    const char* name;
    AudioClipPtr GameClips::*clip;
    bool loop;
};

const ClipSpec kClips[] = {
    {"engine", &GameClips::engineLoop, true},
    {"starter", &GameClips::starter, false},
    {"crash", &GameClips::hit, false},
    {"click", &GameClips::click, false},
    {"jingle", &GameClips::levelComplete, false},
    {"fanfare", &GameClips::fanfare, false},
    {"menu_music", &GameClips::menuMusic, true},
    {"gameplay_music", &GameClips::gameplayMusic, true},
};

class ClipLevels : public ::testing::TestWithParam<ClipSpec> {
  public:
    static void SetUpTestSuite() { clips_ = new GameClips(GameClips::synthesize()); }
    static void TearDownTestSuite() {
        delete clips_;
        clips_ = nullptr;
    }
    static const GameClips& clips() { return *clips_; }

  private:
    static inline GameClips* clips_ = nullptr;
};

}  // namespace

TEST_P(ClipLevels, FitsTheRangeAndHasNoClickAtItsEdges) {
    const ClipSpec& spec = GetParam();
    const AudioClipPtr& clip = clips().*spec.clip;
    ASSERT_TRUE(clip);
    for (int ch = 0; ch < clip->channels(); ++ch) {
        SCOPED_TRACE("channel " + std::to_string(ch));
        const auto x = channelOf(*clip, ch);
        double peak = 0, sum = 0, sq = 0;
        for (float v : x) {
            peak = std::max(peak, double(std::abs(v)));
            sum += v;
            sq += double(v) * v;
        }
        const double rms = std::sqrt(sq / double(x.size())), dc = sum / double(x.size());
        std::printf("%-14s ch%d peak %6.2f dBFS  rms %6.2f dBFS  dc %.1e\n", spec.name, ch, dbfs(peak),
                    dbfs(rms), dc);
        EXPECT_LT(peak, 0.97) << "no sample at or near full scale";
        EXPECT_GT(dbfs(peak), -12.0) << "normalised, not buried";
        EXPECT_GT(dbfs(rms), -30.0);
        EXPECT_LT(dbfs(rms), -6.0);
        EXPECT_LT(std::abs(dc), 0.005);

        if (spec.loop) {
            // The wrap must look like any other stretch of the clip: no sample around it
            // further off the line than all but the rarest 0.1 % inside the clip.
            std::vector<double> inside;
            for (long i = 2; i < long(x.size()); ++i) inside.push_back(predictionError(x, i));
            std::nth_element(inside.begin(), inside.begin() + long(inside.size() * 999 / 1000), inside.end());
            const double p999 = inside[inside.size() * 999 / 1000];
            double seam = 0;
            for (long i = -3; i <= 3; ++i) seam = std::max(seam, predictionError(x, i));
            std::printf("%-14s ch%d seam %.4f  inside p99.9 %.4f\n", spec.name, ch, seam, p999);
            EXPECT_LE(seam, p999) << "the loop clicks at its seam";
        } else {
            // A voice that stops on a non-zero sample clicks.
            EXPECT_LT(std::abs(x.back()), 1e-3f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Synthesized, ClipLevels, ::testing::ValuesIn(kClips),
                         [](const auto& p) { return std::string(p.param.name); });

// The two busiest moments of a level, through the real mixer: a crash at speed, and the
// finish (jingle and fanfare over the music and the idling engine). Source levels as
// gameplay sets them: music 0.35 after the bus starts, engine volume speed / 400.
TEST(ClipMix, LoudestMomentsOfPlayStayBelowFullScale) {
    AudioWorld a({.backend = AudioDeviceDesc::Backend::Loopback, .loopbackRate = 44100});
    if (!a.loopback()) GTEST_SKIP() << "no OpenAL loopback device here";
    const GameClips clips = GameClips::synthesize();
    struct Moment {
        const char* name;
        float engineVolume, enginePitch;
        std::vector<AudioClipPtr> effects;
    };
    const Moment moments[] = {
        {"crash", 0.5f, 2.2f, {clips.hit}},
        {"finish", 0.1f, 1.75f, {clips.levelComplete, clips.fanfare}},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        auto& music = a.source("Music");
        music.clip = clips.gameplayMusic;
        music.loop = true;
        music.setVolume(0.35f);
        auto& engine = a.source("Engine");
        engine.clip = clips.engineLoop;
        engine.loop = true;
        engine.setVolume(m.engineVolume);
        engine.setPitch(m.enginePitch);
        auto& effects = a.source("Sfx");
        music.Play();
        engine.Play();
        for (const auto& e : m.effects) effects.PlayOneShot(e, 1.f);
        double peak = 0;
        for (int f = 0; f < 4 * 60; ++f) {
            a.w.frames(1);
            for (float v : a.render(1.0 / 60)) peak = std::max(peak, double(std::abs(v)));
        }
        std::printf("%-8s mix peak %.2f dBFS\n", m.name, dbfs(peak));
        EXPECT_LT(peak, 1.0) << "the mix clips";
        music.Stop();
        engine.Stop();
        effects.Stop();
        a.w.frames(1);
        a.render(0.1);
    }
}
