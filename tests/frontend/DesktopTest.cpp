// The desktop's habits in the menu: Escape walks back one panel at a time, the close
// button asks through the exit confirmation, Return and the arrows (or a gamepad) move
// between buttons and press them; and the report form writes its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FrontendFixture.h"
#include "ui/UiNavigator.h"

using namespace bp;
using bp::test::FrontendWorld;

// Works the front-end scenes through scripted keys, taps and gamepad states, then reads the
// outcome from the active panels, the focus and AppExit. pressKey and tap run frames themselves,
// so a panel change has landed when the next line checks it. tap finds a button by its binding
// string and returns false if there is none, hence the ASSERT around it. The navigator's pick and
// the report's text helpers are tested on plain data, without a world.
TEST(DesktopKeys, EscapeGoesBackOnePanelAtATime) {
    FrontendWorld f;
    f.openMenu();
    ASSERT_TRUE(f.tap("MainMenuScript.PlayBtnClick"));
    ASSERT_TRUE(f.tap("ModeSelection.ClickOnMode", 0));
    struct Step {
        const char* showingAfter;
    };
    // Starting one level below the mode panel, the third Escape opens the exit confirmation and
    // the fourth closes it again instead of quitting.
    const Step steps[] = {{"MenuCanvas/ModeSelectionPanel"},
                          {"MenuCanvas/MainMenuPanel"},
                          {"MenuCanvas/ExitPanel"},
                          {"MenuCanvas/MainMenuPanel"}};
    for (const Step& s : steps) {
        f.pressKey(Key::Escape);
        EXPECT_TRUE(f.showing(s.showingAfter)) << s.showingAfter;
    }
    EXPECT_FALSE(f.showing("MenuCanvas/ExitPanel"));
    // The string must match the binding letter for letter, or tap finds no button.
    ASSERT_TRUE(f.tap("MainMenuScript.SettingBtnCick"));
    f.pressKey(Key::Escape);
    EXPECT_FALSE(f.showing("MenuCanvas/SettingsPanel"));
    EXPECT_TRUE(f.showing("MenuCanvas/MainMenuPanel"));
    EXPECT_FALSE(f.app.requested());
}

TEST(DesktopKeys, CloseButtonAsksFirstAndASecondCloseEndsTheGame) {
    FrontendWorld f;
    f.openMenu();
    EXPECT_TRUE(f.app.closeRequested()) << "the menu takes the close button";
    f.frames(1);
    EXPECT_TRUE(f.showing("MenuCanvas/ExitPanel"));
    EXPECT_FALSE(f.app.requested());
    // With the confirmation open the menu no longer holds the close back, so requested turns true
    // without another frame.
    f.app.closeRequested();
    EXPECT_TRUE(f.app.requested());
    EXPECT_GT(f.prefs.commits(), 0);
}

TEST(DesktopKeys, CloseOutsideTheMenuEndsTheGame) {
    FrontendWorld f;
    f->loadSceneNow(scenes::kStart);
    f.frames(1);
    // False means nothing took the request, so the exit is set at once.
    EXPECT_FALSE(f.app.closeRequested());
    EXPECT_TRUE(f.app.requested());
}

TEST(DesktopKeys, ArrowsMoveTheFocusAndReturnPressesIt) {
    FrontendWorld f;
    f.openMenu();
    f.pressKey(Key::Enter);  // the first press only shows the focus
    GameObject* first = f.ui.events().selected();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(f.ui.events().focusVisible);
    EXPECT_TRUE(f.showing("MenuCanvas/MainMenuPanel"));
    // Walk to the play button from wherever the focus started, then press it.
    for (int i = 0; i < 6 && f.ui.events().selected()->name != "Play"; ++i) {
        // Right is tried first; if the focus stays where it was, there is no neighbour that way
        // and Down is tried. The limit of six keeps an unreachable Play button from looping
        // forever; the assertion after the loop then fails.
        Vec2 before = f.ui.events().selected()->getComponent<RectTransform>()->worldCorners().center();
        f.pressKey(Key::Right);
        if (f.ui.events().selected()->name == "Play") break;
        Vec2 after = f.ui.events().selected()->getComponent<RectTransform>()->worldCorners().center();
        if (after == before) f.pressKey(Key::Down);
    }
    ASSERT_EQ(f.ui.events().selected()->name, "Play");
    f.pressKey(Key::Enter);
    EXPECT_TRUE(f.showing("MenuCanvas/ModeSelectionPanel"));
    // The covered main panel's buttons are no longer candidates.
    for (const auto& c : UiNavigator::candidates(f.ui))
        EXPECT_FALSE(c.object->isChildOf(*f->find("MenuCanvas")->findChild("MainMenuPanel")));
}

TEST(DesktopKeys, GamepadMovesAndPresses) {
    FrontendWorld f;
    f.openMenu();
    ASSERT_TRUE(f.tap("MainMenuScript.PlayBtnClick"));
    GamepadState pad;
    pad.connected = true;
    // Holds the button for one frame and releases it for the next, so each call is a full press.
    // The pad is handed over again after both changes.
    auto press = [&](GamepadButton b) {
        pad.held.set(size_t(b));
        f.keys.setGamepad(pad);
        f.frames(1);
        pad.held.reset(size_t(b));
        f.keys.setGamepad(pad);
        f.frames(1);
    };
    press(GamepadButton::A);  // shows the focus on the first button in reading order
    ASSERT_NE(f.ui.events().selected(), nullptr);
    press(GamepadButton::B);
    EXPECT_TRUE(f.showing("MenuCanvas/MainMenuPanel")) << "B goes back like Escape";
}

TEST(UiNavigator, PicksTheNearestWidgetInTheDirection) {
    // Made-up addresses that serve as identities and must not be dereferenced; being non-null,
    // they differ from the result for no widget.
    GameObject* const a = reinterpret_cast<GameObject*>(0x1);
    GameObject* const b = reinterpret_cast<GameObject*>(0x2);
    GameObject* const c = reinterpret_cast<GameObject*>(0x3);
    const std::vector<UiNavigator::Candidate> list = {
        {a, {100.f, 100.f}}, {b, {300.f, 110.f}}, {c, {120.f, 400.f}}};
    struct Case {
        Vec2 from, dir;
        GameObject* want;
    };
    // From (120, 400) towards -y, b is 290 away along the axis and a is 300, but b lies 180 to the
    // side and a only 20, so a wins. A widget at the starting point itself is not picked.
    const Case cases[] = {
        {{100.f, 100.f}, {1.f, 0.f}, b},        {{100.f, 100.f}, {0.f, 1.f}, c},
        {{300.f, 110.f}, {-1.f, 0.f}, a},       {{100.f, 100.f}, {-1.f, 0.f}, nullptr},
        {{100.f, 100.f}, {0.f, -1.f}, nullptr}, {{120.f, 400.f}, {0.f, -1.f}, a},
    };
    for (const Case& k : cases) {
        const UiNavigator::Candidate* got = UiNavigator::pick(list, k.from, k.dir);
        EXPECT_EQ(got ? got->object : nullptr, k.want)
            << k.from.x << "," << k.from.y << " dir " << k.dir.x << "," << k.dir.y;
    }
}

TEST(UserReport, TypedTextIsCleanedAndCutWithoutBreakingCharacters) {
    std::string t;
    TarvoPkg::UserReport::appendTyped(t, "bus\x01 stuck\x7f é");
    EXPECT_EQ(t, "bus stuck é");
    TarvoPkg::UserReport::backspace(t);
    EXPECT_EQ(t, "bus stuck ");
    std::string longText;
    // The é takes two bytes in UTF-8 and only one is left, so it is dropped whole rather than cut.
    TarvoPkg::UserReport::appendTyped(longText, std::string(TarvoPkg::UserReport::kMaxLength - 1, 'a') + "é");
    EXPECT_EQ(longText.size(), TarvoPkg::UserReport::kMaxLength - 1)
        << "a character that does not fit is left out";
    // This single byte would fit in the space left; it is refused because it is incomplete.
    TarvoPkg::UserReport::appendTyped(longText, "\xC3");  // half a character
    EXPECT_EQ(longText.size(), TarvoPkg::UserReport::kMaxLength - 1);
}

TEST(UserReport, SendWritesTheReportWithTheLogTailIntoTheDataDirectory) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("bp_report_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        // The inner block ends the world before the directory is removed below.
        FrontendWorld f(dir.string());
        f->loadSceneNow(scenes::kStart);
        f.step(2.1f);
        TarvoPkg::UserReport* report = TarvoPkg::UserReport::Instance.get();
        ASSERT_NE(report, nullptr);
        Log::get().info("marker line before the report");
        f.pressKey(Key::F8);
        ASSERT_TRUE(f.showing("UserReporting/Form"));
        f.keys.typeText("The bus went through a wall");
        f.frames(1);
        f.keys.tapKey(Key::Backspace);
        f.frames(1);
        EXPECT_EQ(report->typed(), "The bus went through a wal");
        ASSERT_TRUE(f.tap("UserReport.Send"));
        EXPECT_FALSE(f.showing("UserReporting/Form"));
        ASSERT_FALSE(report->lastReport().empty());
        std::ifstream in(report->lastReport());
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_NE(ss.str().find("The bus went through a wal"), std::string::npos);
        EXPECT_NE(ss.str().find("marker line before the report"), std::string::npos);
        EXPECT_EQ(fs::path(report->lastReport()).parent_path(), dir / "reports");
    }
    fs::remove_all(dir);
}
