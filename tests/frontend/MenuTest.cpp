// The main menu: its panel flow, the mode locks, choosing a mode, the exit
// confirmation with its ad requests, and the link buttons.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "game/frontend/ModeSelection.h"
#include "scenes/MainMenuScene.h"

using namespace bp;
using bp::test::FrontendWorld;

namespace {

// Writes a store in which levels 0 to count - 1 are complete: for 40, CurrentUnlock is 39 and the
// list runs from 0 to 39. Call it before openMenu, which reads the progress.
void listCompleted(FrontendWorld& f, int count) {
    f.prefs.setInt("CurrentUnlock", count - 1);
    f.prefs.setInt("UnlockLevel", count);
    f.prefs.setInt("SaveUnlockLvlCount", count);
    for (int i = 0; i < count; ++i) f.prefs.setInt("SaveUnlockLvl" + std::to_string(i), i);
}

// Null if either the card or its Button is missing, so the caller has to check before using it.
Button* modeButton(FrontendWorld& f, const char* name) {
    GameObject* o = f->find(std::string("MenuCanvas/ModeSelectionPanel/") + name);
    return o ? o->getComponent<Button>() : nullptr;
}

}  // namespace

TEST(Modes, LocksOpenAtFortyAndEightyCompletedLevels) {
    struct Case {
        int completed;
        bool modern, challenge;
    };
    // Each threshold is tried from both sides: 39 and 40 for Modern, 79 and 80 for Challenge. At
    // 79 Modern must stay open while Challenge is still locked.
    for (const Case c :
         {Case{39, false, false}, Case{40, true, false}, Case{79, true, false}, Case{80, true, true}}) {
        FrontendWorld f;
        listCompleted(f, c.completed);
        f.openMenu();
        ASSERT_TRUE(f.tap("MainMenuScript.PlayBtnClick"));
        Button* modern = modeButton(f, "Modern");
        Button* challenge = modeButton(f, "Challenge");
        ASSERT_TRUE(modern && challenge);
        EXPECT_EQ(modern->interactable, c.modern) << c.completed;
        EXPECT_EQ(challenge->interactable, c.challenge) << c.completed;
        // The lock icon is found by position, so it has to remain the card's first child. It shows
        // exactly when the button cannot be pressed.
        EXPECT_EQ(modern->gameObject().child(0)->activeSelf(), !c.modern) << "lock icon, " << c.completed;
        EXPECT_EQ(challenge->gameObject().child(0)->activeSelf(), !c.challenge) << c.completed;
        // A tap on a locked card reaches nothing behind it and opens nothing.
        f.tapObject("MenuCanvas/ModeSelectionPanel/Challenge");
        EXPECT_EQ(f.showing("MenuCanvas/LevelSelection_Challenge"), c.challenge) << c.completed;
    }
}

TEST(Modes, ChoosingAModeSetsOneFlagAndShowsOneGrid) {
    struct Case {
        int arg;
        bool classic, modern, challenge;
        const char* grid;
    };
    // Only 0 and 1 select a mode of their own. Every other argument tried here, including 7 and
    // -1, ends up in Challenge.
    const Case cases[] = {
        {0, true, false, false, "LevelSelection_Classic"},
        {1, false, true, false, "LevelSelection_Modern"},
        {2, false, false, true, "LevelSelection_Challenge"},
        {7, false, false, true, "LevelSelection_Challenge"},
        {-1, false, false, true, "LevelSelection_Challenge"},
    };
    for (const Case& c : cases) {
        FrontendWorld f;
        f.openMenu();
        MenuManager* menu = MenuManager::instance.get();
        auto* modes = menu->modeSelectionPanel->getComponent<ModeSelection>();
        // Choosing a mode hides this panel, so it is switched on by hand before each of the two
        // calls. Calling ClickOnMode directly also passes by the locks, which would stop a tap on
        // a fresh store.
        menu->modeSelectionPanel->setActive(true);
        modes->ClickOnMode(c.arg == 0 ? 1 : 0);  // another mode first: exactly one stays
        menu->modeSelectionPanel->setActive(true);
        modes->ClickOnMode(c.arg);
        f.frames(1);
        EXPECT_EQ(SaveValues::isClassicMode, c.classic) << c.arg;
        EXPECT_EQ(SaveValues::isModernMode, c.modern) << c.arg;
        EXPECT_EQ(SaveValues::isChallengeMode, c.challenge) << c.arg;
        int visible = 0;
        // Counting across all the grids catches one left open by the first choice, which checking
        // the expected grid alone would miss.
        for (auto& g : menu->modeSelected) visible += g->activeSelf();
        EXPECT_EQ(visible, 1) << c.arg;
        EXPECT_TRUE(f.showing(std::string("MenuCanvas/") + c.grid)) << c.arg;
        EXPECT_FALSE(f.showing("MenuCanvas/ModeSelectionPanel"));
    }
}

TEST(Modes, BackClearsOnlyTheSplashFlagAndShowsTheBusAgain) {
    FrontendWorld f;
    // Either flag is enough to open the mode selection on entry. Both are set so that the test can
    // tell which one Back clears.
    SaveValues::isBackFromGameplay = true;
    Splash::isBackFromGameplay = true;
    f.openMenu();
    ASSERT_TRUE(f.showing("MenuCanvas/ModeSelectionPanel"));
    ASSERT_TRUE(f.tap("ModeSelection.BackFromModeSelection"));
    EXPECT_FALSE(Splash::isBackFromGameplay);
    EXPECT_TRUE(SaveValues::isBackFromGameplay);
    EXPECT_TRUE(f.showing("MenuCanvas/MainMenuPanel"));
    EXPECT_TRUE(f.showing("MenuBus"));
    EXPECT_FALSE(f.showing("MenuCanvas/ModeSelectionPanel"));
    ASSERT_TRUE(f.tap("MainMenuScript.PlayBtnClick"));
    EXPECT_FALSE(f.showing("MenuBus")) << "the bus on display hides behind the mode selection";
}

TEST(Menu, ExitConfirmationAsksForAdsInOrderAndNoBringsTheBannerBack) {
    FrontendWorld f;
    f.openMenu();
    // Fetched after openMenu and checked for null, as a menu can also run without an ad manager.
    auto* ads = f.ads();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->calls, std::vector<std::string>{"ShowAdmobBanner"})
        << "the menu asks for its banner on entry";
    // The record is emptied before each action, so every comparison covers the calls of that
    // action alone, in their exact order.
    ads->calls.clear();
    ASSERT_TRUE(f.tap("MainMenuScript.ExitbtnClick"));
    EXPECT_TRUE(f.showing("MenuCanvas/ExitPanel"));
    EXPECT_EQ(ads->calls,
              (std::vector<std::string>{"HideAdmobBanner", "ShowAdmobRect", "ShowAdmobInterstitial"}));
    ads->calls.clear();
    ASSERT_TRUE(f.tap("MenuManager.ExitNo"));
    EXPECT_FALSE(f.showing("MenuCanvas/ExitPanel"));
    // Declining undoes the two lasting changes: the banner returns first, then the rectangle goes.
    // The interstitial has no matching call.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"ShowAdmobBanner", "HideAdmobRect"}));
    EXPECT_FALSE(f.app.requested());
}

TEST(Menu, ExitYesCommitsTheStoreAndEndsTheRun) {
    FrontendWorld f;
    f.openMenu();
    ASSERT_TRUE(f.tap("MainMenuScript.ExitbtnClick"));
    f.prefs.setInt("Probe", 7);
    ASSERT_TRUE(f.tap("MenuManager.ExitYes"));
    // The exit is only recorded by the fixture, so the test keeps running and can read the status
    // and the number of commits.
    EXPECT_TRUE(f.app.requested());
    EXPECT_EQ(f.app.status(), 0);
    EXPECT_TRUE(f.prefs.commits() > 0);
}

TEST(Menu, MenuWorksWithNoAdManagerAtAll) {
    FrontendWorld f;
    // The scene is loaded directly because openMenu leaves an ad manager in place, as the exit
    // confirmation test relies on.
    f->loadSceneNow("MainMenu");
    f.frames(2);
    EXPECT_TRUE(f.tap("MainMenuScript.ExitbtnClick"));
    EXPECT_TRUE(f.tap("MenuManager.ExitNo"));
    EXPECT_TRUE(f.showing("MenuCanvas/MainMenuPanel"));
}

TEST(Menu, LinkButtonsOpenTheSceneAddressesOnly) {
    FrontendWorld f;
    f.openMenu();
    ASSERT_TRUE(f.tap("InHouseGameLinks.Link1click"));
    ASSERT_TRUE(f.tap("InHouseGameLinks.Link2Click"));
    // Comparing the full list proves that each tap opened one address, in tap order, and nothing
    // else.
    EXPECT_EQ(f.urls.opened, (std::vector<std::string>{scenes::kMoreGamesUrl, scenes::kNewsUrl}));
}

TEST(Urls, OnlyPlainWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://lanternbay.games/", true},
        {"http://example.com/a?b=c#d", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://example.com/ --new-window", false},
        {"https://example.com/\"$(reboot)\"", false},
        {"https://example.com/\nsecond", false},
        {"-e https://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A new opener for each case keeps the count at 0 or 1. A refused address must return
        // false and also leave no record.
        RecordingUrlOpener opener;
        EXPECT_EQ(opener.open(c.url), c.ok) << c.url;
        EXPECT_EQ(opener.opened.size(), c.ok ? 1u : 0u) << c.url;
    }
    // This address is well formed, with a host and plain characters, so its length of 3012 is the
    // only reason to refuse it.
    EXPECT_FALSE(isOpenableUrl(std::string("https://a.b/") + std::string(3000, 'x')));
}
