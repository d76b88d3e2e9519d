// Every screen of the game, in landscape and upright, laid out at the sizes the game is
// played at: each button a player can reach is inside the screen, clear of every other
// one, and large enough for a finger.
//
// The finger rule: 48 dp on a side, the platforms' touch-target guidance (about 9 mm),
// with the screen's shorter side taken as a phone's 360 dp. So a button's shorter side
// is at least 2/15 of the screen's shorter side: 96 px at 1280x720 and 720x1280, 144 px
// at 1920x1080, 80 px at 800x600.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "FrontendFixture.h"
#include "game/levels/LevelManager.h"
#include "game/state/Progress.h"
#include "game/state/SaveValues.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/SteeringControl.h"
#include "scenes/MainMenuScene.h"

using namespace bp;
using bp::test::FrontendWorld;

namespace {

constexpr Vec2 kSizes[] = {{1280.f, 720.f}, {1920.f, 1080.f}, {800.f, 600.f}, {720.f, 1280.f}};

float minTouchPixels(Vec2 screen) {
    return std::min(screen.x, screen.y) * 2.f / 15.f;
}

struct Box {
    Vec2 lo, hi;
};

Box boxOf(const Quad& q) {
    Box b{q.c[0], q.c[0]};
    for (const Vec2& p : q.c) b.lo = glm::min(b.lo, p), b.hi = glm::max(b.hi, p);
    return b;
}

float overlapArea(const Box& a, const Box& b) {
    const Vec2 lo = glm::max(a.lo, b.lo), hi = glm::min(a.hi, b.hi);
    return std::max(0.f, hi.x - lo.x) * std::max(0.f, hi.y - lo.y);
}

// The buttons and sliders a finger can reach now: active, and not under a dialog's veil
// (a press at their centre reaches them).
struct Target {
    std::string path;
    Box box;
    bool button;
};

std::vector<Target> reachable(FrontendWorld& f) {
    std::vector<Target> out;
    // The steering wheel is held rather than pressed, but it is a control like the others.
    for (const UiElement& e : f.ui.layoutNow().elements)
        if (e.object->getComponent<SteeringControl>() &&
            f.ui.events().pressTargetAt(boxOf(e.quad).lo * 0.5f + boxOf(e.quad).hi * 0.5f) == e.object)
            out.push_back({e.object->name, boxOf(e.quad), true});
    for (const UiWidgetInfo& wi : f.ui.widgets()) {
        GameObject* hit = f.ui.events().pressTargetAt(wi.center);
        if (hit != wi.object) continue;
        auto* rt = wi.object->getComponent<RectTransform>();
        if (!rt) continue;
        out.push_back({wi.path, boxOf(rt->worldCorners()), wi.button != nullptr});
    }
    return out;
}

// What is wrong with the reachable targets on this screen, one line each.
std::vector<std::string> problems(FrontendWorld& f, Vec2 screen) {
    std::vector<std::string> out;
    const std::vector<Target> ts = reachable(f);
    const float minPx = minTouchPixels(screen) - 0.5f;
    auto describe = [](const Target& t) {
        std::ostringstream s;
        s << t.path << " [" << t.box.lo.x << "," << t.box.lo.y << " - " << t.box.hi.x << "," << t.box.hi.y
          << "]";
        return s.str();
    };
    for (size_t i = 0; i < ts.size(); ++i) {
        const Target& t = ts[i];
        if (t.box.lo.x < -0.5f || t.box.lo.y < -0.5f || t.box.hi.x > screen.x + 0.5f ||
            t.box.hi.y > screen.y + 0.5f)
            out.push_back("off the screen: " + describe(t));
        const Vec2 size = t.box.hi - t.box.lo;
        if (t.button && std::min(size.x, size.y) < minPx)
            out.push_back("smaller than a finger (" + std::to_string(int(std::min(size.x, size.y))) +
                          " px): " + describe(t));
        for (size_t j = i + 1; j < ts.size(); ++j)
            if (overlapArea(t.box, ts[j].box) > 1.f)
                out.push_back("overlapping: " + describe(t) + " and " + describe(ts[j]));
    }
    return out;
}

struct Screen {
    const char* name;
    std::function<void(FrontendWorld&)> open;  // leaves the screen showing
    const char* showing;                       // an object the screen shows
    bool hasButtons = true;
};

void menu(FrontendWorld& f) {
    f->loadSceneNow("MyAds");  // the sound objects, so the menu's sound switches exist
    f.frames(1);
    f.openMenu();
}

void level(FrontendWorld& f, int lvl, int control) {
    f.prefs.setInt("Tutorial", 1);
    f.prefs.setInt("ControlChange", control);
    f.prefs.setInt("currentLevel", lvl);
    menu(f);
    f->loadSceneNow("GamePlay");
    f.frames(4);
}

const Screen kScreens[] = {
    {"splash", [](FrontendWorld& f) { f->loadSceneNow("MyAds"), f.frames(2); }, "GameSplashCanvas", false},
    {"main menu", menu, "MenuCanvas/MainMenuPanel"},
    {"mode selection", [](FrontendWorld& f) { menu(f), f.tap("MainMenuScript.PlayBtnClick"); },
     "MenuCanvas/ModeSelectionPanel"},
    {"level grid",
     [](FrontendWorld& f) {
         menu(f), f.tap("MainMenuScript.PlayBtnClick"), f.tap("ModeSelection.ClickOnMode", 0);
     },
     "MenuCanvas/LevelSelection_Classic"},
    {"settings", [](FrontendWorld& f) { menu(f), f.tap("MainMenuScript.SettingBtnCick"); },
     "MenuCanvas/SettingsPanel"},
    {"exit", [](FrontendWorld& f) { menu(f), f.tap("MainMenuScript.ExitbtnClick"); }, "MenuCanvas/ExitPanel"},
    {"driving, buttons", [](FrontendWorld& f) { level(f, 7, 0); }, "GamePlayCanvas/HUD"},
    {"driving, wheel", [](FrontendWorld& f) { level(f, 7, 1); }, "GamePlayCanvas/HUD"},
    {"driving, tilt", [](FrontendWorld& f) { level(f, 7, 2); }, "GamePlayCanvas/HUD"},
    {"pause", [](FrontendWorld& f) { level(f, 7, 0), f.tap("LevelManager.PasueBtnClick"); },
     "GamePlayCanvas/PausePanel"},
    {"pause on a failed level",
     [](FrontendWorld& f) {
         level(f, 7, 0);
         progress::RecordFailure(f.prefs, *SaveValues::instance());
         f.tap("LevelManager.PasueBtnClick");
     },
     "GamePlayCanvas/PausePanel/ShowMeHow"},
    {"show me how",
     [](FrontendWorld& f) {
         level(f, 7, 0);
         progress::RecordFailure(f.prefs, *SaveValues::instance());
         f.tap("LevelManager.PasueBtnClick");
         f.tap("ShowMeHow.ShowMeHowClick");
         f.frames(10);
     },
     "GamePlayCanvas/Demonstration"},
    {"level settings", [](FrontendWorld& f) { level(f, 7, 1), f.tap("LevelManager.SettingPanelClick"); },
     "GamePlayCanvas/SettingsPanel"},
    {"level complete",
     [](FrontendWorld& f) {
         level(f, 7, 0);
         LevelManager::instance->LevelComplteCallBack();
         f.frames(2);
     },
     "GamePlayCanvas/LevelCompletePanel"},
    {"watching a replay",
     [](FrontendWorld& f) {
         level(f, 7, 0);
         f.step(1.f);  // a little of an attempt to watch
         LevelManager::instance->LevelComplteCallBack();
         f.frames(2);
         f.tap("ReplayDirector.WatchReplay");
         f.frames(30);
     },
     "GamePlayCanvas/ReplayBar"},
    {"steering notice",
     [](FrontendWorld& f) {
         level(f, 4, 0);
         LevelManager::instance->controlPanel->setActive(true);
         f.frames(2);
     },
     "GamePlayCanvas/ControlPanel"},
    {"tutorial",
     [](FrontendWorld& f) {
         f.prefs.setInt("currentLevel", 0);
         menu(f);
         f->loadSceneNow("GamePlay");
         f.frames(90);
     },
     "GamePlayCanvas/AllControlHide/Tutorial"},
};

}  // namespace

TEST(ScreenLayout, EveryButtonIsOnScreenClearOfTheOthersAndFingerSized) {
    for (const Screen& s : kScreens) {
        FrontendWorld f;
        f.ui.setScreenSize(kSizes[0]);
        s.open(f);
        for (const Vec2 size : kSizes) {
            f.ui.setScreenSize(size);
            f.frames(2);
            const std::string where = std::string(s.name) + " at " + std::to_string(int(size.x)) + "x" +
                                      std::to_string(int(size.y));
            ASSERT_TRUE(f.showing(s.showing)) << where;
            if (s.hasButtons) {
                EXPECT_FALSE(reachable(f).empty()) << where << ": nothing to press";
            }
            for (const std::string& p : problems(f, size)) ADD_FAILURE() << where << ": " << p;
        }
    }
}
