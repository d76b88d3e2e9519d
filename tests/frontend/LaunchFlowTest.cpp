// From the first scene to the main menu: the package splash's seeding and routine, the
// game splash kept across loads with its duplicate rule, the sound objects, the menu's
// start-up with the entry panel and the once-per-run progress load.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "game/frontend/MainMenuScript.h"
#include "game/state/Progress.h"
#include "pkg/splash/Splash.h"
#include "services/AnalyticsService.h"

using namespace bp;
using bp::test::FrontendWorld;

namespace {

// Records the engine's custom analytics events.
class RecordingAnalytics : public EngineAnalytics {
  public:
    std::vector<std::string> events;
    // The name arrives as a view, so it is copied into an owned string that stays valid after the
    // caller's buffer is gone.
    void customEvent(std::string_view name) override { events.emplace_back(name); }
};

}  // namespace

TEST(Launch, SplashesRunTheirWaitsThenTheMenuOpens) {
    FrontendWorld f;
    f->loadSceneNow(scenes::kStart);
    // The -1 fallback cannot be mistaken for a seeded value, so a key that was never written fails
    // here instead of reading as a plausible volume.
    EXPECT_FLOAT_EQ(f.prefs.getFloat("SetSound", -1.f), 1.f);
    EXPECT_FLOAT_EQ(f.prefs.getFloat("SetMusic", -1.f), 1.f);
    // The steps add up to 1.9, 2.1, 3.9 and 4.1 seconds. They bracket two waits: the report and
    // package objects appear at about 2 s, and the next scene opens at about 4 s.
    f.step(1.9f);
    EXPECT_FALSE(f.showing("UserReporting"));
    EXPECT_FALSE(f.showing("PkgManager"));
    f.step(0.2f);
    EXPECT_TRUE(f.showing("UserReporting"));
    EXPECT_TRUE(f.showing("PkgManager"));
    f.step(1.8f);
    EXPECT_EQ(f->activeSceneName(), scenes::kStart);
    f.step(0.2f);
    ASSERT_EQ(f->activeSceneName(), "MyAds");
    EXPECT_EQ(f->time().targetFrameRate, Splash::kFrameRate);
    EXPECT_TRUE(Splash::Instance());
    // The holders of the first scene and the report facility came along.
    EXPECT_TRUE(SaveValues::instance());
    EXPECT_TRUE(GameStats::Instance);
    EXPECT_TRUE(TarvoPkg::UserReport::Instance);
    EXPECT_TRUE(SoundManager::Instance);
    EXPECT_TRUE(TarvoPkg::Audio::Instance);
    // The second splash has its own wait, counted from its scene's start: still there after 2.4 s,
    // gone after 2.6 s.
    f.step(2.4f);
    EXPECT_EQ(f->activeSceneName(), "MyAds");
    f.step(0.2f);
    ASSERT_EQ(f->activeSceneName(), "MainMenu");
    EXPECT_TRUE(Splash::Instance()) << "the game splash lives on in the menu";
    EXPECT_TRUE(SoundManager::Instance);
    EXPECT_EQ(SaveValues::instance()->unlockLvl, std::vector<int>{0});
    EXPECT_TRUE(Splash::isoneTime);
    EXPECT_TRUE(f.showing("MenuCanvas/MainMenuPanel"));
}

TEST(Launch, PackageSplashSeedsTheTwoValuesOnlyWhenAbsent) {
    struct Case {
        bool stored;
        float before, after;
    };
    // The last case separates "absent" from "zero": a player who stored 0 must keep it, so seeding
    // has to test for the key and not for its value.
    for (const Case c : {Case{false, 0.f, 1.f}, Case{true, 0.25f, 0.25f}, Case{true, 0.f, 0.f}}) {
        FrontendWorld f;
        if (c.stored) {
            f.prefs.setFloat("SetSound", c.before);
            f.prefs.setFloat("SetMusic", c.before);
        }
        f->loadSceneNow(scenes::kStart);
        EXPECT_FLOAT_EQ(f.prefs.getFloat("SetSound", -1.f), c.after);
        EXPECT_FLOAT_EQ(f.prefs.getFloat("SetMusic", -1.f), c.after);
    }
}

TEST(Launch, ASecondGameSplashRemovesItselfAndTheFirstStaysRegistered) {
    FrontendWorld f;
    f->loadSceneNow("MyAds");
    f.frames(1);
    Splash* first = Splash::Instance();
    ASSERT_NE(first, nullptr);
    f->loadSceneNow("MyAds");
    f.frames(2);
    // Both the registered pointer and the number of components are checked, because a duplicate
    // could leave the registration alone and still stay in the world.
    EXPECT_EQ(Splash::Instance(), first);
    int splashes = 0;
    f->forEachObject([&](GameObject& o) { splashes += o.getComponent<Splash>() != nullptr; }, true);
    EXPECT_EQ(splashes, 1);
    // Only the first one's delayed hand-over runs: one menu load, not two.
    f.step(2.6f);
    EXPECT_EQ(f->activeSceneName(), "MainMenu");
}

TEST(Launch, GameStartGoesThroughTheScenesAnalyticsFacade) {
    FrontendWorld f;
    RecordingAnalytics analytics;
    // The recorder goes in before the scene loads, since the event is expected by the end of the
    // first frame. Comparing the whole list also catches a second GameStart.
    f->provide<EngineAnalytics>(&analytics);
    f->loadSceneNow("MyAds");
    f.frames(1);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"GameStart"});
}

TEST(MenuStartUp, EntryPanelFollowsEitherReturnFlag) {
    struct Case {
        bool saveFlag, splashFlag, modes;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                         Case{true, true, true}}) {
        FrontendWorld f;
        // These flags are static, so both are written for each case, false ones included, and
        // before openMenu, which picks the panel from them.
        SaveValues::isBackFromGameplay = c.saveFlag;
        Splash::isBackFromGameplay = c.splashFlag;
        f.openMenu();
        EXPECT_EQ(f.showing("MenuCanvas/ModeSelectionPanel"), c.modes) << c.saveFlag << c.splashFlag;
        EXPECT_EQ(f.showing("MenuCanvas/MainMenuPanel"), !c.modes) << c.saveFlag << c.splashFlag;
    }
}

TEST(MenuStartUp, ProgressLoadsOncePerRun) {
    FrontendWorld f;
    // Three entries come back from CurrentUnlock 2 and UnlockLevel 3, without any stored
    // SaveUnlockLvlCount.
    f.prefs.setInt("CurrentUnlock", 2);
    f.prefs.setInt("UnlockLevel", 3);
    f.prefs.setInt("SaveUnlockLvl0", 0);
    f.prefs.setInt("SaveUnlockLvl1", 1);
    f.prefs.setInt("SaveUnlockLvl2", 2);
    f.openMenu();
    EXPECT_EQ(SaveValues::instance()->unlockLvl, (std::vector<int>{0, 1, 2}));
    // A repeated load would append to the list and give {0, 1, 2, 0, 1, 2}.
    f->loadSceneNow("MainMenu");
    f.frames(2);
    EXPECT_EQ(SaveValues::instance()->unlockLvl, (std::vector<int>{0, 1, 2}))
        << "a second menu entry appends nothing";
}

TEST(MenuStartUp, MenuEntryPutsTheMusicBackToThePlayersVolume) {
    // Here -1 means that nothing is stored, in which case full volume is expected.
    for (float stored : {-1.f, 0.4f}) {
        FrontendWorld f;
        if (stored >= 0.f) f.prefs.setFloat("MusicVolume", stored);
        f->loadSceneNow("MyAds");
        f.frames(1);
        // 0.35 differs from both expected results, 0.4 and 1, so a menu that left the source
        // untouched could not pass.
        SoundManager::Instance->bgmSource->setVolume(0.35f);  // as the bus's start leaves it
        f->loadSceneNow("MainMenu");
        f.frames(2);
        EXPECT_FLOAT_EQ(SoundManager::Instance->bgmSource->volume(), stored >= 0.f ? stored : 1.f);
    }
}
