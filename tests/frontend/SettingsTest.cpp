// The settings panel in the menu: the control choice and its highlights, the volume
// sliders and their percentages, kept volumes that come back at the next start, and
// the steering sensitivity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FrontendFixture.h"
#include "game/frontend/SettingPanel.h"
#include "game/frontend/SettingsController.h"
#include "game/levels/LevelManager.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/VehicelController.h"
#include "game/vehicle/garageOrbit.h"
#include "ui/Slider.h"
#include "ui/Text.h"

using namespace bp;
using bp::CarsController;
using bp::LevelManager;
using bp::VehicelController;
using bp::test::FrontendWorld;

namespace {

// The sound objects of "MyAds", then the menu with its settings panel open.
void openSettings(FrontendWorld& f) {
    // "MyAds" has to load before the menu: the volume tests read SoundManager::Instance after this
    // helper, and the volumes they stored beforehand must already be on its sources by then.
    f->loadSceneNow("MyAds");
    f.frames(1);
    f.openMenu();
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
    // calling test is marked failed but carries on.
    ASSERT_TRUE(f.tap("MainMenuScript.SettingBtnCick"));
}

// Finds a row's slider on the menu's copy of the panel: "MusicRow" becomes
// "MenuCanvas/SettingsPanel/Card/MusicRow/Slider". The copy used in a level sits under
// GamePlayCanvas and is not reached from here. Gives null when the object is missing or carries no
// Slider.
Slider* slider(FrontendWorld& f, const char* row) {
    GameObject* o = f->find(std::string("MenuCanvas/SettingsPanel/Card/") + row + "/Slider");
    return o ? o->getComponent<Slider>() : nullptr;
}
// The number beside a slider as the player reads it, digits only ("45"). The row must exist with a
// Value child that has a Text, as nothing is checked on the way.
std::string readout(FrontendWorld& f, const char* row) {
    return f->find(std::string("MenuCanvas/SettingsPanel/Card/") + row + "/Value")
        ->getComponent<Text>()
        ->text;
}

}  // namespace

TEST(Settings, FirstOpenShowsAndStoresTheLeftRightChoice) {
    FrontendWorld f;
    openSettings(f);
    // Nothing was stored beforehand, so opening the panel has to write the 0 itself. The -1
    // default tells a stored 0 from a missing key.
    EXPECT_EQ(f.prefs.getInt("ControlChange", -1), 0);
    EXPECT_TRUE(f.prefs.hasKey("ControlChange"));
    EXPECT_TRUE(f.showing("MenuCanvas/SettingsPanel/Card/Choices/LeftRightGlow"));
    EXPECT_FALSE(f.showing("MenuCanvas/SettingsPanel/Card/Choices/SteerGlow"));
    EXPECT_TRUE(f.showing("MenuCanvas/MainMenuPanel")) << "the main panel stays under the settings";
}

TEST(Settings, EachControlSetStoresItsIndexAndItsHighlight) {
    struct Case {
        int choice;
        bool leftRight;
    };
    // Only choice 0 lights the left/right glow; 1 and 2 share the steering glow. Each choice gets
    // a fresh world, where opening the panel has already stored 0, so cases 1 and 2 also prove
    // that a tap replaces that value.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        FrontendWorld f;
        openSettings(f);
        ASSERT_TRUE(f.tap("SettingPanel.ClickChangeControl", c.choice));
        EXPECT_EQ(f.prefs.getInt("ControlChange", -1), c.choice);
        EXPECT_EQ(f.showing("MenuCanvas/SettingsPanel/Card/Choices/LeftRightGlow"), c.leftRight);
        EXPECT_EQ(f.showing("MenuCanvas/SettingsPanel/Card/Choices/SteerGlow"), !c.leftRight);
        // Exactly one of the three marks may show, so the mark of the earlier choice has to go out
        // as the new one lights up.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(
                f.showing("MenuCanvas/SettingsPanel/Card/Choices/Control" + std::to_string(k) + "/Chosen"),
                k == c.choice);
    }
}

TEST(Settings, InALevelTheChoiceSwitchesTheControlsAtOnceAndClosingGivesTheCameraBack) {
    FrontendWorld f;
    f.openMenu();
    f->loadSceneNow("GamePlay");
    f.frames(3);
    ASSERT_TRUE(LevelManager::instance);
    ASSERT_TRUE(f.tap("LevelManager.SettingPanelClick"));
    ASSERT_TRUE(f.showing("GamePlayCanvas/SettingsPanel"));
    // Choice 2 differs from the 0 that a first open stores, so the checks below can only pass if
    // the tap itself switched the controls.
    ASSERT_TRUE(f.tap("SettingPanel.ClickChangeControl", 2));
    CarsController* cars = CarsController::instance.get();
    ASSERT_NE(cars, nullptr);
    EXPECT_EQ(cars->AssignedControl, 2);
    // The stored choice is also the index into Controls: the chosen set is active and set 0 is
    // not.
    EXPECT_TRUE(cars->Controls[2]->activeSelf());
    EXPECT_FALSE(cars->Controls[0]->activeSelf());
    ASSERT_TRUE(f.tap("SettingPanel.BackBtnClick"));
    EXPECT_FALSE(f.showing("GamePlayCanvas/SettingsPanel"));
    EXPECT_TRUE(LevelManager::instance->RotatCamera->enabled()) << "the orbit camera works again";
}

TEST(Settings, SensitivityScalesTheButtonsSteeringRateAtLevelStart) {
    // How far the steering input gets after the same hold of the left button.
    auto steerAfterHold = [](float stored) {
        FrontendWorld f;
        // Zero or less means "store nothing", which is how the -1 call below gets its baseline.
        // The value goes in before the level loads, since the test is about what the level picks
        // up at its start.
        if (stored > 0.f) f.prefs.setFloat("Sensitivity", stored);
        f.openMenu();
        f->loadSceneNow("GamePlay");
        f.frames(3);
        auto* bus = VehicelController::Instance.get();
        EXPECT_NE(bus, nullptr);
        // An ASSERT cannot be used in a lambda that returns a float, so the missing bus is handled
        // by hand. The 0 returned also fails the check that the baseline is above zero.
        if (!bus) return 0.f;
        // The button is held by setting its flag, and the steering method is called once directly,
        // so the runs compare a single step. Left lowers the input, hence "before minus after" to
        // get a positive amount.
        bus->controls.Left = true;
        const float before = bus->m_horizontalInput;
        bus->Steer_By_PaddleControl();
        return before - bus->m_horizontalInput;
    };
    const float tuned = steerAfterHold(-1.f);
    EXPECT_GT(tuned, 0.f);
    EXPECT_FLOAT_EQ(steerAfterHold(0.5f), tuned) << "the slider's default is the tuned steering exactly";
    // The rate follows stored / 0.5: a stored 1 gives twice the tuned step, 0.25 gives half of it.
    EXPECT_FLOAT_EQ(steerAfterHold(1.f), 2.f * tuned);
    EXPECT_FLOAT_EQ(steerAfterHold(0.25f), 0.5f * tuned);
}

TEST(Settings, StoredControlIsShownWhenThePanelOpens) {
    FrontendWorld f;
    // Stored before the panel opens and different from the first-open default, so the last check
    // shows that opening does not write 0 over a choice already made.
    f.prefs.setInt("ControlChange", 1);
    openSettings(f);
    EXPECT_FALSE(f.showing("MenuCanvas/SettingsPanel/Card/Choices/LeftRightGlow"));
    EXPECT_TRUE(f.showing("MenuCanvas/SettingsPanel/Card/Choices/Control1/Chosen"));
    EXPECT_EQ(f.prefs.getInt("ControlChange", -1), 1);
}

TEST(Settings, SlidersSetTheSourcesShowWholePercentsAndAreKept) {
    struct Case {
        float value;
        const char* shown;
    };
    // The percentage is cut, not rounded: 0.456 gives 45.6 and shows 45, and 0.999 shows 99, so
    // 100 appears only at full volume.
    for (const Case c : {Case{0.456f, "45"}, Case{1.f, "100"}, Case{0.f, "0"}, Case{0.999f, "99"}}) {
        FrontendWorld f;
        openSettings(f);
        for (const char* row : {"MusicRow", "SfxRow"}) {
            // No case uses 0.5, so the second call always moves the slider, even when it opened at
            // the very value under test.
            slider(f, row)->setValue(0.5f);  // a change from wherever it opened
            slider(f, row)->setValue(c.value);
        }
        f.frames(1);
        SoundManager* sm = SoundManager::Instance.get();
        EXPECT_FLOAT_EQ(sm->bgmSource->volume(), c.value);
        EXPECT_FLOAT_EQ(sm->sfxSource->volume(), c.value);
        // The one SfxRow slider drives two sources, the ordinary effects and the special ones;
        // both must follow it.
        EXPECT_FLOAT_EQ(sm->specialSfxSource->volume(), c.value);
        EXPECT_EQ(readout(f, "MusicRow"), c.shown) << c.value;
        EXPECT_EQ(readout(f, "SfxRow"), c.shown) << c.value;
        // A volume of 0 is a valid stored value, so the default is -1, which no slider case uses.
        EXPECT_FLOAT_EQ(f.prefs.getFloat("MusicVolume", -1.f), c.value);
        EXPECT_FLOAT_EQ(f.prefs.getFloat("SfxVolume", -1.f), c.value);
    }
    EXPECT_EQ(SettingsController::Percent(0.456f), 45);
}

TEST(Settings, KeptVolumesComeBackOnTheNextStart) {
    FrontendWorld f;
    f.prefs.setFloat("MusicVolume", 0.3f);
    f.prefs.setFloat("SfxVolume", 0.6f);
    openSettings(f);
    SoundManager* sm = SoundManager::Instance.get();
    // No slider is touched in this test, so these volumes can only have come from the store.
    EXPECT_FLOAT_EQ(sm->bgmSource->volume(), 0.3f);
    EXPECT_FLOAT_EQ(sm->sfxSource->volume(), 0.6f);
    EXPECT_FLOAT_EQ(slider(f, "MusicRow")->value(), 0.3f) << "the sliders open at the stored values";
    EXPECT_FLOAT_EQ(slider(f, "SfxRow")->value(), 0.6f);
    EXPECT_EQ(readout(f, "MusicRow"), "30");
    EXPECT_EQ(readout(f, "SfxRow"), "60");
}

TEST(Settings, SensitivityIsStoredAndScalesTheSteering) {
    FrontendWorld f;
    openSettings(f);
    Slider* s = slider(f, "SensitivityRow");
    EXPECT_FLOAT_EQ(s->value(), SettingsController::kDefaultSensitivity);
    s->setValue(0.8f);
    EXPECT_FLOAT_EQ(f.prefs.getFloat("Sensitivity", -1.f), 0.8f);

    struct Case {
        float stored;  // < -10: none stored
        float scale;
    };
    // The scale is the stored value over the default 0.5, within limits: 0.25 gives 0.5 and 1
    // gives 2. A stored 0 gives 0.2, so some steering is left, and 5, which would give 10, is held
    // at 2. NaN counts as nothing stored and gives 1.
    for (const Case c :
         {Case{-99.f, 1.f}, Case{0.5f, 1.f}, Case{1.f, 2.f}, Case{0.25f, 0.5f}, Case{0.f, 0.2f},
          Case{5.f, 2.f}, Case{std::numeric_limits<float>::quiet_NaN(), 1.f}}) {
        MemoryPrefStore prefs;
        // NaN compares false with everything, so without the isnan test its case would store
        // nothing and merely repeat the first one.
        if (c.stored > -10.f || std::isnan(c.stored)) prefs.setFloat("Sensitivity", c.stored);
        EXPECT_FLOAT_EQ(SteeringSensitivityScale(prefs), c.scale) << c.stored;
    }
}

TEST(Settings, ClosingInTheMenuOnlyHidesThePanel) {
    FrontendWorld f;
    openSettings(f);
    // The same operation gives the orbit camera back in a level; in the menu it has to work with
    // the main panel still showing underneath.
    ASSERT_TRUE(f.tap("SettingPanel.BackBtnClick"));
    EXPECT_FALSE(f.showing("MenuCanvas/SettingsPanel"));
    EXPECT_TRUE(f.showing("MenuCanvas/MainMenuPanel"));
}
