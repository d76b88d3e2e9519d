// The settings panel's analytics and reminder switches over the real event services (a
// memory queue) and a memory notification service: a tap stores the choice and turns
// the service off or back on at once, and the switches show the stored choice whenever
// the panel opens, in the menu and in a level.
#include <gtest/gtest.h>

#include <functional>

#include "FrontendFixture.h"
#include "game/levels/LevelManager.h"
#include "pkg/report/UserReport.h"
#include "pkg/services/NotificationManager.h"
#include "services/EventServices.h"
#include "services/LocalNotifications.h"
#include "services/MemoryEventQueue.h"

using namespace bp;
using bp::test::FrontendWorld;

namespace {

constexpr const char* kMenuCard = "MenuCanvas/SettingsPanel/Card/";
constexpr const char* kLevelCard = "GamePlayCanvas/SettingsPanel/Card/";

struct ServicesWorld : FrontendWorld {
    MemoryEventQueue queue;
    EventServices events{queue};
    MemoryNotifications notifications;

    ServicesWorld() {
        events.install(world());
        world().provide<LocalNotifications>(&notifications);
    }
    // The start scene's reminder, then the menu with its settings open.
    void openSettings() {
        (*this)->createObject("Services").addComponent<NotificationManager>();
        frames(1);
        (*this)->loadSceneNow("MyAds");
        frames(1);
        openMenu();
        ASSERT_TRUE(tap("MainMenuScript.SettingBtnCick"));
    }
    // Which face of a switch shows: "on", "off", or what is wrong.
    std::string face(const std::string& card, const char* sw) {
        const bool on = showing(card + sw + "/On");
        const bool off = showing(card + sw + "/Off");
        if (on == off) return on ? "both faces" : "no face";
        return on ? "on" : "off";
    }
};

// Whether the service behind a switch is live, seen from the outside.
struct Switch {
    const char* name;  // the switch object under the card
    const char* op;
    const char* key;
    std::function<bool(ServicesWorld&)> live;
};

const Switch kSwitches[] = {
    {"AnalyticsSwitch", "ServicesToggles.ToggleAnalytics", "AnalyticsOff",
     [](ServicesWorld& f) {
         const size_t before = f.queue.size();
         f.events.logEvent("Probe");
         return f.queue.size() == before + 1;
     }},
    {"ReminderSwitch", "ServicesToggles.ToggleReminder", "ReminderOff",
     [](ServicesWorld& f) {
         const auto s = f.notifications.scheduled();
         EXPECT_LE(s.size(), 1u) << "never more than one reminder";
         return s.size() == 1 && s[0].identity == "daily_reminder";
     }},
};

TEST(ServicesToggles, ATapTurnsTheServiceOffAndTheNextTurnsItBackOn) {
    for (const Switch& sw : kSwitches) {
        SCOPED_TRACE(sw.name);
        ServicesWorld f;
        f.openSettings();
        ASSERT_EQ(f.face(kMenuCard, sw.name), "on");
        ASSERT_TRUE(sw.live(f));

        ASSERT_TRUE(f.tap(sw.op));
        EXPECT_EQ(f.prefs.getInt(sw.key, -1), 1);
        EXPECT_EQ(f.face(kMenuCard, sw.name), "off");
        EXPECT_FALSE(sw.live(f));

        ASSERT_TRUE(f.tap(sw.op));
        EXPECT_EQ(f.prefs.getInt(sw.key, -1), 0);
        EXPECT_EQ(f.face(kMenuCard, sw.name), "on");
        EXPECT_TRUE(sw.live(f));
    }
}

TEST(ServicesToggles, OptingOutDropsWhatWaitedAndTheOtherSwitchIsLeftAlone) {
    ServicesWorld f;
    f.openSettings();
    f.events.logEvent("level_fail3");
    ASSERT_GT(f.queue.size(), 0u);
    ASSERT_TRUE(f.tap("ServicesToggles.ToggleAnalytics"));
    EXPECT_EQ(f.queue.size(), 0u) << "nothing collected before the choice is sent after it";
    EXPECT_EQ(f.notifications.scheduled().size(), 1u);
    EXPECT_EQ(f.face(kMenuCard, "ReminderSwitch"), "on");
    EXPECT_FALSE(f.prefs.hasKey("ReminderOff"));
}

TEST(ServicesToggles, TheStoredChoicesShowEachTimeThePanelOpensInTheMenuAndInALevel) {
    struct Case {
        int analyticsOff, reminderOff;
        const char* analytics;
        const char* reminder;
    };
    for (const Case c : {Case{1, 0, "off", "on"}, Case{0, 1, "on", "off"}, Case{1, 1, "off", "off"}}) {
        ServicesWorld f;
        f.prefs.setInt("AnalyticsOff", c.analyticsOff);
        f.prefs.setInt("ReminderOff", c.reminderOff);
        f.openSettings();
        EXPECT_EQ(f.face(kMenuCard, "AnalyticsSwitch"), c.analytics);
        EXPECT_EQ(f.face(kMenuCard, "ReminderSwitch"), c.reminder);

        f->loadSceneNow("GamePlay");
        f.frames(3);
        ASSERT_TRUE(LevelManager::instance);
        ASSERT_TRUE(f.tap("LevelManager.SettingPanelClick"));
        EXPECT_EQ(f.face(kLevelCard, "AnalyticsSwitch"), c.analytics);
        EXPECT_EQ(f.face(kLevelCard, "ReminderSwitch"), c.reminder);
    }
}

TEST(ServicesToggles, AChoiceMadeInALevelShowsWhenThePanelOpensAgain) {
    ServicesWorld f;
    f.openSettings();
    f->loadSceneNow("GamePlay");
    f.frames(3);
    ASSERT_TRUE(f.tap("LevelManager.SettingPanelClick"));
    ASSERT_TRUE(f.tap("ServicesToggles.ToggleReminder"));
    ASSERT_TRUE(f.tap("SettingPanel.BackBtnClick"));
    // Changed behind the closed panel, as another copy of the panel would.
    f.prefs.setInt("AnalyticsOff", 1);
    ASSERT_TRUE(f.tap("LevelManager.SettingPanelClick"));
    EXPECT_EQ(f.face(kLevelCard, "ReminderSwitch"), "off");
    EXPECT_EQ(f.face(kLevelCard, "AnalyticsSwitch"), "off");
    EXPECT_TRUE(f.notifications.scheduled().empty());
}

// The switches share the card's lower part with the steering slider and the report
// button, which only the full game has: none of them may cover another, sideways or
// upright.
TEST(ServicesToggles, TheSwitchesClearTheSliderAndTheReportButtonOnEveryScreen) {
    ServicesWorld f;
    {
        World::BuildScope scope(f.world());
        GameObject& report = f->createObject("Report");
        report.addComponent<TarvoPkg::UserReport>();
        f->dontDestroyOnLoad(report);
    }
    f.openSettings();
    const char* parts[] = {"SensitivityRow/Slider", "AnalyticsSwitch", "ReminderSwitch", "Report"};
    for (const Vec2 screen : {Vec2(1280.f, 720.f), Vec2(720.f, 1280.f), Vec2(800.f, 600.f)}) {
        f.ui.setScreenSize(screen);
        f.frames(2);
        std::vector<std::pair<Vec2, Vec2>> boxes;
        for (const char* part : parts) {
            GameObject* o = f->find(std::string(kMenuCard) + part);
            ASSERT_NE(o, nullptr) << part;
            ASSERT_TRUE(o->activeInHierarchy()) << part;
            const Quad q = o->getComponent<RectTransform>()->worldCorners();
            Vec2 lo = q.c[0], hi = q.c[0];
            for (const Vec2& c : q.c) lo = glm::min(lo, c), hi = glm::max(hi, c);
            EXPECT_TRUE(lo.x >= 0.f && lo.y >= 0.f && hi.x <= screen.x && hi.y <= screen.y)
                << part << " leaves the " << screen.x << "x" << screen.y << " screen";
            for (size_t k = 0; k < boxes.size(); ++k) {
                const Vec2 a = glm::max(lo, boxes[k].first), b = glm::min(hi, boxes[k].second);
                EXPECT_FALSE(a.x < b.x && a.y < b.y)
                    << part << " covers " << parts[k] << " at " << screen.x << "x" << screen.y;
            }
            boxes.emplace_back(lo, hi);
        }
    }
}

}  // namespace
