// What a source reports when no sound card is there: the game must see the same
// playback state (playing, time, one-shots, levels) as with one.
#include <gtest/gtest.h>

#include <optional>

#include "AudioTestUtil.h"
#include "audio/AudioListener.h"
#include "audio/SilentAudioBackend.h"

using namespace bp;
using bp::test::AudioWorld;
using bp::test::sineClip;

namespace {

// Looks a voice up by clip name and returns a copy of the first match, so a test needs a distinct
// name (the last argument of sineClip) for each clip it wants to find. A lookup is a picture of
// one moment: call it again after each frame. Tests that use -> straight on the result rely on the
// voice being active at that point.
std::optional<SilentAudioBackend::VoiceView> voiceOf(const AudioWorld& a, const std::string& clip) {
    for (const auto& v : a.device->silentBackend()->activeVoices())
        if (v.clip == clip) return v;
    return std::nullopt;
}

}  // namespace

TEST(SilentSource, PlayAdvancesTimeAtPitchAndEndsAtClipLength) {
    AudioWorld a;
    auto& s = a.source();
    s.clip = sineClip(440, 1.0, 48000, 0.5f, "tone");
    // At pitch 2 the 1.0 s clip lasts 0.5 s of real time, which is 30 frames of 1/60 s.
    s.setPitch(2.f);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    a.w.frames(1);  // the voice starts at the end of this frame
    ASSERT_TRUE(voiceOf(a, "tone").has_value());
    a.w.frames(15);  // 0.25 s real at pitch 2
    EXPECT_NEAR(s.time(), 0.5f, 1e-3f);
    // 29 frames have now counted, because the starting frame adds no time: 29/60 x 2 = 0.967 s,
    // just short of the end.
    a.w.frames(14);
    EXPECT_TRUE(s.isPlaying());
    a.w.frames(2);  // past 1.0 s of clip time
    EXPECT_FALSE(s.isPlaying());
    // Running off the end rewinds to zero, as Stop does; time is not left at the clip length.
    EXPECT_EQ(s.time(), 0.f);
    EXPECT_FALSE(voiceOf(a, "tone").has_value()) << "the voice goes back to the pool";
}

TEST(SilentSource, LoopWrapsAndKeepsPlaying) {
    AudioWorld a;
    auto& s = a.source();
    s.clip = sineClip(440, 0.5, 48000, 0.5f, "loop");
    s.loop = true;
    s.Play();
    // One frame to start the voice and 45 that count. 0.75 s in a 0.5 s clip wraps once and leaves
    // 0.25 s.
    a.w.frames(1 + 45);  // 0.75 s
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25f, 1e-3f);
    EXPECT_TRUE(voiceOf(a, "loop")->params.loop);
}

TEST(SilentSource, PauseHoldsTimeUnpauseResumesStopRewinds) {
    AudioWorld a;
    auto& s = a.source();
    s.clip = sineClip(440, 2.0, 48000, 0.5f, "tone");
    s.Play();
    // The first frame only starts the voice, so t is 30/60 = 0.5 s.
    a.w.frames(31);
    const float t = s.time();
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    a.w.frames(30);
    // Exact equality on purpose: a paused source must not gain even a rounding error of time.
    EXPECT_EQ(s.time(), t);
    // A paused source keeps its voice and flags it as paused, so resuming does not need a new one
    // from the pool.
    EXPECT_TRUE(voiceOf(a, "tone")->paused);
    s.UnPause();
    a.w.frames(30);
    EXPECT_TRUE(s.isPlaying());
    // All 30 frames count here. Resuming has no starting frame as Play has, since the voice was
    // kept.
    EXPECT_NEAR(s.time(), t + 0.5f, 1e-3f);
    EXPECT_FALSE(voiceOf(a, "tone")->paused);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);
    EXPECT_EQ(s.playingClip(), nullptr);
    // No frame runs between Stop and this check, so Stop itself has to release the voice.
    EXPECT_TRUE(a.device->silentBackend()->activeVoices().empty());
}

TEST(SilentSource, PauseAndUnpauseWhenNothingPlaysChangeNothing) {
    AudioWorld a;
    auto& s = a.source();
    s.clip = sineClip(440, 1.0);
    // Nothing has been played yet, so this Pause must not be remembered, and the UnPause below
    // must not act as a Play.
    s.Pause();
    EXPECT_FALSE(s.isPaused());
    s.UnPause();
    EXPECT_FALSE(s.isPlaying());
}

TEST(SilentSource, VolumeSaturatesAndMuteSilencesTheVoiceButNotThePlayback) {
    AudioWorld a;
    auto& s = a.source();
    s.clip = sineClip(440, 1.0, 48000, 0.5f, "tone");
    // Values outside 0 to 1 are clamped when set, so volume() reads back the clamped value: 1.7
    // gives 1 and -0.3 gives 0.
    s.setVolume(1.7f);
    EXPECT_EQ(s.volume(), 1.f);
    s.setVolume(-0.3f);
    EXPECT_EQ(s.volume(), 0.f);
    s.setVolume(0.4f);
    s.setPitch(1.5f);
    s.Play();
    a.w.frames(1);
    EXPECT_FLOAT_EQ(voiceOf(a, "tone")->params.gain, 0.4f);
    EXPECT_FLOAT_EQ(voiceOf(a, "tone")->params.pitch, 1.5f);
    // mute is a plain field, so the voice learns of it only when the next frame passes the
    // settings on. Only the gain sent to the voice drops to 0; the clip keeps advancing.
    s.mute = true;
    a.w.frames(1);
    EXPECT_EQ(voiceOf(a, "tone")->params.gain, 0.f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GT(s.time(), 0.f);
}

TEST(SilentSource, OneShotsOverlapEachOtherAndTheMainClip) {
    AudioWorld a;
    auto& s = a.source();
    s.clip = sineClip(100, 3.0, 48000, 0.5f, "music");
    s.loop = true;
    s.setVolume(0.5f);
    s.Play();
    a.w.frames(1);
    auto hit = sineClip(300, 0.5, 48000, 0.5f, "hit");
    s.PlayOneShot(hit, 0.8f);
    // The hit starts at the end of the first of these frames, so it has 5 frames of time here and
    // reaches 6/60 = 0.1 s with the single frame that follows the second shot.
    a.w.frames(6);  // 0.1 s
    s.PlayOneShot(hit, 3.f);
    a.w.frames(1);
    ASSERT_EQ(s.oneShotCount(), 2u);
    EXPECT_TRUE(s.isPlaying()) << "a one-shot never replaces the main clip";
    EXPECT_EQ(s.playingClip()->name(), "music");
    auto shots = s.oneShots();
    EXPECT_NEAR(shots[0].time, 0.1, 1e-6);  // started at the end of the frame it was asked in
    EXPECT_NEAR(shots[1].time, 0.0, 1e-6);
    std::vector<float> gains;
    // Both shots use the same clip name, so voiceOf would find only the first. The gains are
    // collected in the order of the voice list, which the checks below expect to match the order
    // of the shots.
    for (const auto& v : a.device->silentBackend()->activeVoices())
        if (v.clip == "hit") gains.push_back(v.params.gain);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_FLOAT_EQ(gains[0], 0.4f);  // volume 0.5 x scale 0.8
    EXPECT_FLOAT_EQ(gains[1], 1.f);   // 0.5 x 3 saturates
    // After 30 more frames the first hit would be at 0.6 s and the second at exactly 0.5 s, its
    // full length. Reaching the length counts as ended. The looping music is unaffected.
    a.w.frames(30);
    EXPECT_EQ(s.oneShotCount(), 0u) << "both ended within 0.6 s";
    EXPECT_TRUE(s.isPlaying());
}

TEST(SilentSource, StopEndsOneShotsTooAndDisablingTheObjectStops) {
    AudioWorld a;
    auto& s = a.source();
    s.clip = sineClip(100, 3.0);
    s.Play();
    s.PlayOneShot(sineClip(300, 1.0), 1.f);
    a.w.frames(1);
    EXPECT_EQ(a.device->silentBackend()->activeVoices().size(), 2u);
    // Deactivation acts at once: main clip, one-shots and voices are all gone before another frame
    // runs.
    s.gameObject().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotCount(), 0u);
    EXPECT_TRUE(a.device->silentBackend()->activeVoices().empty());
    s.Play();
    EXPECT_FALSE(s.isPlaying()) << "an inactive source does not play";
}

TEST(SilentSource, PlayOnAwakeStartsWithTheObjectAndADestroyedSourceFreesItsVoices) {
    AudioWorld a;
    AudioSource* s;
    {
        // playOnAwake and the clip are set after the source has been added, so the start has to
        // wait until the scope closes. The pointer is declared outside because the source is still
        // needed afterwards.
        World::BuildScope scope(a.w.world);
        s = &a.source();
        s->clip = sineClip(100, 3.0, 48000, 0.5f, "bgm");
        s->playOnAwake = true;
        s->loop = true;
    }
    EXPECT_TRUE(s->isPlaying());
    a.w.frames(1);
    EXPECT_TRUE(voiceOf(a, "bgm").has_value());
    a.w->destroy(s->gameObject());
    // Destruction is completed at the end of a frame, so the voices are checked after one. s must
    // not be used from here on.
    a.w.frames(1);
    EXPECT_TRUE(a.device->silentBackend()->activeVoices().empty());
    EXPECT_TRUE(a.device->snapshot().empty());
}

TEST(SilentSource, AnExhaustedPoolStealsTheOldestOneShotNeverAMainClip) {
    // With four voices and one held by the music, three remain. Clicks 0, 1 and 2 take them, click
    // 3 takes the voice of click 0, and click 4 that of click 1: two thefts.
    AudioWorld a({.backend = AudioDeviceDesc::Backend::Silent, .voices = 4});
    auto& music = a.source("Music");
    music.clip = sineClip(100, 5.0, 48000, 0.5f, "music");
    music.loop = true;
    music.Play();
    auto& fx = a.source("Fx");
    auto click = sineClip(1000, 2.0, 48000, 0.5f, "click");
    for (int i = 0; i < 5; ++i) {
        fx.PlayOneShot(click);
        // A frame after each click starts its voice before the next is asked for, so the clicks
        // have distinct ages and "oldest" is well defined.
        a.w.frames(1);
    }
    // Losing its voice does not end a one-shot. All five are still counted, since five frames are
    // far less than the 2 s clip.
    ASSERT_EQ(fx.oneShotCount(), 5u);
    auto shots = fx.oneShots();
    EXPECT_FALSE(shots[0].voiced) << "the first click gave its voice to the fourth";
    EXPECT_FALSE(shots[1].voiced);
    EXPECT_TRUE(shots[2].voiced);
    EXPECT_TRUE(shots[4].voiced);
    EXPECT_EQ(a.device->voicesStolen(), 2);
    EXPECT_TRUE(voiceOf(a, "music").has_value());
}

TEST(SilentSource, ACopiedSourceKeepsSettingsButNotPlayback) {
    AudioWorld a;
    auto& s = a.source();
    s.clip = sineClip(100, 3.0);
    s.loop = true;
    s.mute = true;
    s.setVolume(0.3f);
    s.setPitch(2.f);
    s.Play();
    // Copied while the original is playing: the clip pointer and the settings carry over, but the
    // copy starts out stopped.
    AudioSource copy(s);
    EXPECT_EQ(copy.clip, s.clip);
    EXPECT_TRUE(copy.loop);
    EXPECT_TRUE(copy.mute);
    EXPECT_FLOAT_EQ(copy.volume(), 0.3f);
    EXPECT_FLOAT_EQ(copy.pitch(), 2.f);
    EXPECT_FALSE(copy.isPlaying());
}

TEST(SilentSource, TheListenerFollowsTheMostRecentlyEnabledListenerObject) {
    AudioWorld a;
    auto& cam = a.w->createObject("Camera");
    cam.addComponent<AudioListener>();
    cam.transform().localPosition = {1, 2, 3};
    auto& bus = a.w->createObject("Bus");
    bus.transform().localPosition = {10, 0, -4};
    bus.transform().setEulerAngles({0, 90, 0});
    bus.addComponent<AudioListener>();
    a.w.frames(1);
    const auto& l = a.device->silentBackend()->listener();
    EXPECT_NEAR(l.position.x, 10.f, 1e-5f);
    EXPECT_NEAR(l.forward.x, 1.f, 1e-5f) << "yaw 90 faces +X";
    // With the bus listener off, the camera's listener, enabled earlier, takes over again; z = 3
    // can only come from the camera.
    bus.setActive(false);
    a.w.frames(1);
    EXPECT_NEAR(a.device->silentBackend()->listener().position.z, 3.f, 1e-5f);
}

TEST(SilentSource, WithoutAnAudioServiceSourcesStillKeepTheirState) {
    // This world has no audio device, so the source has to keep its playing flag and one-shot list
    // without any voice. Three frames are well inside the 1 s clip, so neither may have ended.
    test::TestWorld w;
    auto& s = w->createObject("S").addComponent<AudioSource>();
    s.clip = sineClip(100, 1.0);
    s.Play();
    s.PlayOneShot(s.clip);
    w.frames(3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.oneShotCount(), 1u);
}

TEST(AudioClipValidation, BadFieldsAreRejectedWithTheirName) {
    Log::get().setEcho(false);
    // Emptied first so that the three rejections below are the only lines, in call order.
    Log::get().clearRecent();
    // Each bad clip has one fault. Six samples divide evenly by 3 channels, so only the channel
    // count is wrong here; below, five samples cannot fill whole stereo frames.
    EXPECT_EQ(AudioClip::fromFloat("c3", 48000, 3, std::vector<float>(6)), nullptr);
    EXPECT_EQ(AudioClip::fromFloat("lowrate", 100, 1, std::vector<float>(6)), nullptr);
    EXPECT_EQ(AudioClip::fromInt16("odd", 48000, 2, std::vector<int16_t>(5)), nullptr);
    auto lines = Log::get().peekRecent();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("'c3'"), std::string::npos);
    EXPECT_NE(lines[0].find("channels"), std::string::npos);
    EXPECT_NE(lines[1].find("sampleRate"), std::string::npos);
    EXPECT_NE(lines[2].find("samples"), std::string::npos);
    // Samples are interleaved, so frame 0 is (0, 16384) and frame 1 is (-32768, 0). Dividing by
    // 32768 gives 0.5 for frame 0, channel 1 and -1 for frame 1, channel 0.
    auto ok = AudioClip::fromInt16("ok", 22050, 2, {0, 16384, -32768, 0});
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->frames(), 2u);
    EXPECT_FLOAT_EQ(ok->sample(1, 0), -1.f);
    EXPECT_FLOAT_EQ(ok->sample(0, 1), 0.5f);
}
