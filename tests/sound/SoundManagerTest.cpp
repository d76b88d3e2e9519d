// The sound manager: stored music and sound choices and their events, the music state
// machine (also across scene loads), where one-shots play, and the single live instance.
#include <gtest/gtest.h>

#include <functional>

#include "SoundFixture.h"
#include "core/Log.h"

using namespace bp;
using namespace bp::test;
using PS = SoundManager::PlayingState;

namespace {

// One row of stored values and the outcome after the first frame. An empty optional leaves the key
// out of the store, and the "after" numbers are what the store must then hold. Since stored()
// falls back to -999, an expected 1 for an absent key also proves that start wrote it.
struct StartCase {
    const char* name;
    std::optional<int> music, sound;
    int musicAfter, soundAfter;
    std::vector<std::string> events;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages instead of dumping its bytes.
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartChoices : public ::testing::TestWithParam<StartCase> {};

}  // namespace

TEST_P(StartChoices, StoredValuesReachTheMuteFlags) {
    const StartCase& c = GetParam();
    SoundFixture f({.storedMusic = c.music, .storedSound = c.sound});
    // The constructor only builds the objects. Start, which reads the store and sets the mute
    // flags, runs within this first frame.
    f.frames();
    EXPECT_EQ(f.stored(SoundManager::MUSIC_PREF_KEY), c.musicAfter);
    EXPECT_EQ(f.stored(SoundManager::SOUND_PREF_KEY), c.soundAfter);
    EXPECT_EQ(f.bgm->mute, c.musicAfter == 0);
    EXPECT_EQ(f.sfx->mute, c.soundAfter == 0);
    EXPECT_EQ(f.special->mute, c.soundAfter == 0);
    // The log is compared in place rather than taken, so the second comparison after five more
    // frames sees the whole history and would catch an event raised by a repeated start.
    EXPECT_EQ(f.events, c.events);
    f.frames(5);
    EXPECT_EQ(f.events, c.events) << "start runs once";
}

// Stored 0 and 1 are kept silently. Any other number here counts as on and is rewritten to 1,
// which is a change and so raises an event: music 0 with sound -3 ends as 0 and 1 with just
// "sound:1". When both are odd, the music event comes first. The lambda turns the row name into
// the test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    SoundManager, StartChoices,
    ::testing::Values(StartCase{"NothingStoredMeansOnWithoutEvents", std::nullopt, std::nullopt, 1, 1, {}},
                      StartCase{"BothOffStayOff", 0, 0, 0, 0, {}}, StartCase{"BothOnStayOn", 1, 1, 1, 1, {}},
                      StartCase{
                          "OddMusicValueIsRewrittenAsOnWithOneEvent", 5, std::nullopt, 1, 1, {"music:1"}},
                      StartCase{"OddSoundValueIsRewrittenAsOnWithOneEvent", 0, -3, 0, 1, {"sound:1"}},
                      StartCase{"BothOdd", 2, 7, 1, 1, {"music:1", "sound:1"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Both choices behave alike: an event only when the stored value changes.
TEST(SoundManager, SettingAChoiceRaisesItsEventOnlyOnAChange) {
    // The operations and observations of one choice, so that music and sound go through the same
    // steps. The muted function returns a list because the sound choice governs two sources and
    // the music choice one.
    struct Channel {
        const char* name;
        std::function<void(SoundManager&, bool)> set;
        std::function<void(SoundManager&)> toggle;
        const char* key;
        std::function<std::vector<bool>(SoundFixture&)> muted;
    };
    const Channel channels[] = {
        {"music", [](SoundManager& m, bool on) { m.SetMusicOn(on); },
         [](SoundManager& m) { m.ToggleMusic(); }, SoundManager::MUSIC_PREF_KEY,
         [](SoundFixture& f) { return std::vector<bool>{f.bgm->mute}; }},
        {"sound", [](SoundManager& m, bool on) { m.SetSoundOn(on); },
         [](SoundManager& m) { m.ToggleSound(); }, SoundManager::SOUND_PREF_KEY,
         [](SoundFixture& f) {
             // Both effect sources have to follow the sound choice, so a mute that reached just
             // one of them fails here.
             return std::vector<bool>{f.sfx->mute, f.special->mute};
         }},
    };
    for (const auto& ch : channels) {
        SCOPED_TRACE(ch.name);
        // A new fixture per channel gives an empty store and an empty log. The events are static
        // members of the manager, so the fixture's destructor must take its handlers off before
        // the next round adds its own.
        SoundFixture f;
        f.frames();
        const std::string on = std::string(ch.name) + ":1", off = std::string(ch.name) + ":0";
        // Start has stored 1 by now, so the first call changes 1 to 0 and raises the event. The
        // second finds 0 already there and must stay quiet, which leaves one entry in the log.
        ch.set(*f.sm, false);
        ch.set(*f.sm, false);
        EXPECT_EQ(f.takeEvents(), std::vector<std::string>{off});
        EXPECT_EQ(f.stored(ch.key), 0);
        for (bool m : ch.muted(f)) EXPECT_TRUE(m);
        ch.toggle(*f.sm);
        EXPECT_EQ(f.takeEvents(), std::vector<std::string>{on});
        EXPECT_EQ(f.stored(ch.key), 1);
        for (bool m : ch.muted(f)) EXPECT_FALSE(m);
        // The toggle has already stored 1, so switching on again changes nothing.
        ch.set(*f.sm, true);
        EXPECT_TRUE(f.takeEvents().empty());
        // A removed handler hears nothing more.
        SoundManager::MusicStatusChanged.removeOwner(&f);
        // Both handlers go, whichever channel is being tested. The fixture's destructor repeats
        // the removal, so removing an owner that has no handlers left must do no harm.
        SoundManager::SoundStatusChanged.removeOwner(&f);
        ch.toggle(*f.sm);
        EXPECT_TRUE(f.takeEvents().empty());
        // The choice went from 1 to 0 although nobody was listening: storing it does not depend on
        // handlers.
        EXPECT_EQ(f.stored(ch.key), 0);
    }
}

// The fixture creates the special source object even here and keeps its own pointer to it. Only
// the manager's field stays unset, which is why the test can still look at that source.
TEST(SoundManager, SoundChoiceWithoutSpecialSourceMutesTheOrdinaryOne) {
    SoundFixture f({.special = false});
    f.frames();
    f.sm->SetSoundOn(false);
    EXPECT_TRUE(f.sfx->mute);
    EXPECT_FALSE(f.special->mute) << "a source the manager does not hold is left alone";
    EXPECT_EQ(f.takeEvents(), std::vector<std::string>{"sound:0"});
}

// ---------------------------------------------------------------- music state machine

namespace {

enum class Op { PlayOnBgm, PlayOnSpecial, Pause, Resume, Stop, Toggle };
enum class Bgm { Stopped, Playing, Paused };

// One row: the stored music choice, the operations in order, and what must hold after the last
// one. The musicPref number is checked twice, as the stored value and, when 0, as a muted music
// source. The state is the manager's own record, while bgm is what the source itself reports, and
// the two may differ.
struct MusicCase {
    const char* name;
    int storedMusic;
    std::vector<Op> ops;
    PS state;
    Bgm bgm;
    int musicPref;
    bool enginePlaying = false;
    friend void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.name; }
};

// Carries out one operation and then runs a frame, so that each operation meets a world that has
// already processed the one before.
void apply(SoundFixture& f, Op op) {
    SoundManager& m = *f.sm;
    switch (op) {
        case Op::PlayOnBgm:
            m.PlayMusic(m.bgmSource, m.background, true);
            break;
        case Op::PlayOnSpecial:
            m.PlayMusic(m.specialSfxSource, m.EngineSound, true);
            break;
        case Op::Pause:
            m.PauseMusic();
            break;
        case Op::Resume:
            m.ResumeMusic();
            break;
        case Op::Stop:
            m.StopMusic();
            break;
        case Op::Toggle:
            m.ToggleMusic();
            break;
    }
    f.frames();
}

// A source that was never started is neither playing nor paused and so reads as Stopped, even if
// the manager's state says Paused.
Bgm bgmState(const AudioSource& s) {
    return s.isPlaying() ? Bgm::Playing : s.isPaused() ? Bgm::Paused : Bgm::Stopped;
}

class MusicStates : public ::testing::TestWithParam<MusicCase> {};

}  // namespace

TEST_P(MusicStates, OperationsMoveStateAndSourceTogether) {
    const MusicCase& c = GetParam();
    SoundFixture f({.storedMusic = c.storedMusic});
    f.frames();
    // Start applies the stored choice but plays nothing, so every row begins from Stopped.
    EXPECT_EQ(f.sm->musicState, PS::Stopped);
    for (Op op : c.ops) apply(f, op);
    EXPECT_EQ(f.sm->musicState, c.state);
    EXPECT_EQ(bgmState(*f.bgm), c.bgm);
    EXPECT_EQ(f.stored(SoundManager::MUSIC_PREF_KEY), c.musicPref);
    EXPECT_EQ(f.bgm->mute, c.musicPref == 0);
    EXPECT_EQ(f.special->isPlaying(), c.enginePlaying);
}

// A trailing operation often proves the one before it. The Resume after Stop must find nothing to
// resume, which shows that Stop also cleared the pause. Muting and playing are separate: with 0
// stored, PlayMusic still moves the state to Playing on a muted source, and the toggle then stores
// 1 and unmutes music that is already running.
INSTANTIATE_TEST_SUITE_P(
    SoundManager, MusicStates,
    ::testing::Values(
        MusicCase{"PlayStartsTheGivenSource", 1, {Op::PlayOnBgm}, PS::Playing, Bgm::Playing, 1},
        MusicCase{"PauseWhileStoppedDoesNothing", 1, {Op::Pause}, PS::Stopped, Bgm::Stopped, 1},
        MusicCase{"ResumeWhileStoppedDoesNothing", 1, {Op::Resume}, PS::Stopped, Bgm::Stopped, 1},
        MusicCase{"PauseThenResume",
                  1,
                  {Op::PlayOnBgm, Op::Pause, Op::Pause, Op::Resume},
                  PS::Playing,
                  Bgm::Playing,
                  1},
        MusicCase{
            "ResumeWhilePlayingDoesNothing", 1, {Op::PlayOnBgm, Op::Resume}, PS::Playing, Bgm::Playing, 1},
        MusicCase{"StopFromPaused",
                  1,
                  {Op::PlayOnBgm, Op::Pause, Op::Stop, Op::Resume},
                  PS::Stopped,
                  Bgm::Stopped,
                  1},
        MusicCase{"ToggleWhileStoppedMutesWithoutPausing", 1, {Op::Toggle}, PS::Stopped, Bgm::Stopped, 0},
        MusicCase{"ToggleOnWhileStoppedStartsNothing", 0, {Op::Toggle}, PS::Stopped, Bgm::Stopped, 1},
        MusicCase{"ToggleOffPausesPlayingMusic", 1, {Op::PlayOnBgm, Op::Toggle}, PS::Paused, Bgm::Paused, 0},
        MusicCase{
            "ToggleBackOnResumes", 1, {Op::PlayOnBgm, Op::Toggle, Op::Toggle}, PS::Playing, Bgm::Playing, 1},
        MusicCase{"MusicPlayedWhileMutedIsHeardAfterToggleOn",
                  0,
                  {Op::PlayOnBgm, Op::Toggle},
                  PS::Playing,
                  Bgm::Playing,
                  1},
        // The engine loop counts as music: toggling off then pauses the (idle) music
        // source and leaves the engine running on its own source.
        MusicCase{"EngineLoopReadsAsPlaying", 1, {Op::PlayOnSpecial}, PS::Playing, Bgm::Stopped, 1, true},
        MusicCase{"ToggleOffAfterEngineStartLeavesTheEngineRunning",
                  1,
                  {Op::PlayOnSpecial, Op::Toggle},
                  PS::Paused,
                  Bgm::Stopped,
                  0,
                  true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SoundManager, PlayMusicSetsClipAndLoopOnTheSource) {
    SoundFixture f;
    f.frames();
    f.sm->PlayMusic(f.sm->specialSfxSource, f.sm->EngineSound, true);
    f.frames(90);  // 1.5 s of a 1 s clip
    EXPECT_TRUE(f.special->isPlaying());
    EXPECT_EQ(f.special->playingClip(), f.sm->EngineSound.clip);
    // The clip wrapped once: 1.5 s played minus its 1 s length leaves 0.5 s. The tolerance is a
    // little more than one frame of 1/60 s.
    EXPECT_NEAR(f.special->time(), 0.5f, 0.02f);
    f.sm->PlayMusic(f.sm->bgmSource, f.sm->background, false);
    // 150 frames are 2.5 s. With looping off the source must have stopped by itself at 2 s.
    f.frames(150);  // past the end of a 2 s clip played once
    EXPECT_FALSE(f.bgm->isPlaying());
}

// The manager and its sources outlive the scenes; a manager in a later scene removes
// only itself, and its own start never runs.
TEST(SoundManager, MusicStateCarriesAcrossSceneLoads) {
    SoundFixture f({.storedMusic = 0});
    // Building through the fixture gives the scene a full second manager with its own sources. The
    // fixture's pointers are already set, so they keep referring to the first one.
    f.a.w->registerScene("MainMenu", [&](World& w) { f.build(w, "SceneSoundManager"); });
    f.a.w->registerScene("GamePlay", [](World&) {});
    f.frames();
    SoundManager* first = f.sm;
    f.sm->PlayMusic(f.sm->bgmSource, f.sm->background, true);  // plays on, muted

    f.a.w->loadScene("MainMenu");
    f.frames(30);
    ASSERT_EQ(SoundManager::Instance.get(), first);
    EXPECT_TRUE(f.bgm->isPlaying());
    EXPECT_NEAR(f.bgm->time(), 0.5f, 0.05f) << "the music ran on through the load";
    GameObject* duplicate = f.a.w->find("SceneSoundManager");
    ASSERT_NE(duplicate, nullptr) << "the duplicate's object stays";
    EXPECT_EQ(duplicate->getComponent<SoundManager>(), nullptr);
    // The stored choice is 0, so a start of the second manager would have muted this source.
    // Finding it unmuted shows that start never ran.
    EXPECT_FALSE(duplicate->findChild("Music")->getComponent<AudioSource>()->mute)
        << "the duplicate applied no stored choice";

    // Pausing before the load checks that a paused state survives it, as the playing state did
    // above.
    f.sm->PauseMusic();
    f.a.w->loadScene("GamePlay");
    f.frames(30);
    EXPECT_EQ(f.sm->musicState, PS::Paused);
    EXPECT_TRUE(f.bgm->isPaused());
    f.sm->ToggleMusic();  // on: unmutes and resumes
    f.frames();
    EXPECT_EQ(f.sm->musicState, PS::Playing);
    EXPECT_TRUE(f.bgm->isPlaying());
    EXPECT_FALSE(f.bgm->mute);
    // No frame runs before the next checks, so the state and the source must change within the
    // call itself.
    f.sm->ToggleMusic();  // off: mutes and pauses
    EXPECT_EQ(f.sm->musicState, PS::Paused);
    EXPECT_TRUE(f.bgm->isPaused());
    // Just the two toggles are logged. Starting with a stored 0 and loading a scene with a second
    // manager raised nothing.
    EXPECT_EQ(f.takeEvents(), (std::vector<std::string>{"music:1", "music:0"}));

    f.a.w->loadScene("MainMenu");
    f.frames();
    EXPECT_EQ(SoundManager::Instance.get(), first) << "a second visit keeps the first manager too";
}

// ---------------------------------------------------------------- one-shots

namespace {

enum class Src { Sfx, Special };

// One row: whether the manager holds a special source, the call to make, and the source, clip name
// and scale that must result.
struct ShotCase {
    const char* name;
    bool special;
    std::function<void(SoundManager&)> play;
    Src heardOn;
    const char* clip;
    float scale;
    friend void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }
};

class OneShots : public ::testing::TestWithParam<ShotCase> {};

}  // namespace

TEST_P(OneShots, PlayOnThePickedSourceAtTheGivenScale) {
    const ShotCase& c = GetParam();
    SoundFixture f({.special = c.special});
    f.frames();
    c.play(*f.sm);
    AudioSource* expected = c.heardOn == Src::Special ? f.special : f.sfx;
    // The other source must stay empty, so a sound played on both would fail. In the fallback rows
    // this is the special source that exists but was not given to the manager.
    AudioSource* other = c.heardOn == Src::Special ? f.sfx : f.special;
    // Checked right after the call, with no frame in between, so the list still holds the shot. An
    // assertion that ends the test is needed because the next lines read element 0.
    ASSERT_EQ(expected->oneShotCount(), 1u);
    EXPECT_EQ(expected->oneShots()[0].clip, c.clip);
    EXPECT_FLOAT_EQ(expected->oneShots()[0].volumeScale, c.scale);
    EXPECT_EQ(other->oneShotCount(), 0u);
}

// In PlaySound the second argument asks for the special source and the third is the automatic
// scale flag. A scale of 0.4 arrives as 0.4 with the flag on or off, and also when the sound falls
// back to the ordinary source.
INSTANTIATE_TEST_SUITE_P(
    SoundManager, OneShots,
    ::testing::Values(ShotCase{"ClickOnTheSpecialSource", true, [](SoundManager& m) { m.ButtonClickSound(); },
                               Src::Special, "click", 1.f},
                      ShotCase{"ClickWithoutSpecialSourceFallsBack", false,
                               [](SoundManager& m) { m.ButtonClickSound(); }, Src::Sfx, "click", 1.f},
                      ShotCase{"OrdinaryEffectWithAutoScale", true,
                               [](SoundManager& m) { m.PlaySound(m.HitSound, false, true, 1.f); }, Src::Sfx,
                               "hit", 1.f},
                      ShotCase{"SpecialEffectKeepsItsScale", true,
                               [](SoundManager& m) { m.PlaySound(m.CarStart, true, false, 0.4f); },
                               Src::Special, "start", 0.4f},
                      ShotCase{"AutoScaleDoesNotChangeTheScale", true,
                               [](SoundManager& m) { m.PlaySound(m.CarStart, true, true, 0.4f); },
                               Src::Special, "start", 0.4f},
                      ShotCase{"SpecialEffectWithoutSpecialSourceFallsBack", false,
                               [](SoundManager& m) { m.PlaySound(m.CarStart, true, true, 0.4f); }, Src::Sfx,
                               "start", 0.4f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SoundManager, ClicksOverlapTheEngineLoopAndEachOther) {
    SoundFixture f;
    f.frames();
    // The engine loop and the clicks share the special source. The clicks must be added as
    // one-shots and must not replace the looping clip.
    f.sm->PlayMusic(f.sm->specialSfxSource, f.sm->EngineSound, true);
    f.frames();
    for (int i = 0; i < 9; ++i) f.sm->ButtonClickSound();  // more than maxSimultaneousSounds
    // The mixer receives the voices during a frame. One frame is short enough here, as a click
    // lasts 0.05 s, about three frames.
    f.frames();
    EXPECT_TRUE(f.special->isPlaying());
    EXPECT_EQ(f.special->playingClip(), f.sm->EngineSound.clip);
    EXPECT_EQ(f.voiceGains("click").size(), 9u);
    EXPECT_EQ(f.voiceGains("engine").size(), 1u);
}

TEST(SoundManager, SourceVolumeAndMuteApplyOnTopOfTheScale) {
    SoundFixture f;
    f.frames();
    f.sfx->setVolume(0.5f);
    f.sm->PlaySound(f.sm->HitSound, false, true, 0.4f);
    f.frames();
    ASSERT_EQ(f.voiceGains("hit").size(), 1u);
    // Volume and scale multiply: 0.5 * 0.4 = 0.2.
    EXPECT_NEAR(f.voiceGains("hit")[0], 0.2f, 1e-6f);
    f.sm->SetSoundOn(false);
    f.sm->PlaySound(f.sm->HitSound, false, true, 1.f);
    f.frames();
    // The first shot began two frames ago and lasts 0.2 s, about twelve frames, so the mute must
    // silence a voice already under way as well as the new one.
    for (float g : f.voiceGains("hit")) EXPECT_EQ(g, 0.f);
}

// ---------------------------------------------------------------- missing scene data

TEST(SoundManager, MissingMusicSourceIsReportedOnceAndTheChoiceStillKept) {
    // The log is shared by the whole process. Clearing it before the fixture exists drops lines of
    // earlier tests but keeps what start reports.
    Log::get().clearRecent();
    SoundFixture f({.bgm = false});
    f.frames();
    f.sm->SetMusicOn(false);
    f.sm->ToggleMusic();
    // The source passed here is null. The call must refuse it and leave the state alone, or later
    // pauses and toggles would act on music that does not exist.
    f.sm->PlayMusic(f.sm->bgmSource, f.sm->background, true);
    EXPECT_EQ(f.sm->musicState, PS::Stopped) << "nothing was started";
    f.sm->StopMusic();
    EXPECT_EQ(f.stored(SoundManager::MUSIC_PREF_KEY), 1);
    EXPECT_EQ(f.takeEvents(), (std::vector<std::string>{"music:0", "music:1"}));
    int missing = 0, playMusic = 0;
    for (const auto& line : Log::get().takeRecent()) {
        if (line.find("bgmSource") != std::string::npos) ++missing;
        if (line.find("PlayMusic") != std::string::npos) ++playMusic;
    }
    // Start, both choice calls and StopMusic can all meet the absent source, yet a single line may
    // name it. The refused PlayMusic call likewise leaves one line.
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(playMusic, 1);
}

TEST(SoundManager, WithoutAPreferenceStoreEverythingReadsOn) {
    Log::get().clearRecent();
    SoundFixture f;
    // The constructor has already provided a store. Replacing it with null before the first frame
    // means that start, too, has to manage without one.
    f.a.w->provide<PrefStore>(nullptr);
    f.frames();
    EXPECT_FALSE(f.sm->IsMusicOff());
    EXPECT_FALSE(f.sm->IsSoundOff());
    f.sm->SetMusicOn(false);
    EXPECT_TRUE(f.bgm->mute) << "the mute still follows the call";
    // An event stands for a changed stored value. With nowhere to store the choice there is no
    // change to announce, even though the source was muted.
    EXPECT_TRUE(f.events.empty());
    int lines = 0;
    for (const auto& line : Log::get().takeRecent())
        if (line.find("preference store") != std::string::npos) ++lines;
    // Start, the two queries and SetMusicOn all look for the store, but its absence is logged once
    // and not per call.
    EXPECT_EQ(lines, 1);
}
