// The game-facing analytics components over the real event services and a memory
// queue: event names, the facade's slot, the level-suffixed calls, the log switch.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "pkg/services/AnalyticsManager.h"
#include "pkg/services/FireBaseEventCall.h"
#include "pkg/services/LogsManager.h"
#include "pkg/services/ServicesSettings.h"
#include "prefs/MemoryPrefStore.h"
#include "services/EventServices.h"
#include "services/MemoryEventQueue.h"
#include "support/TestWorld.h"
#include "ui/UiBinding.h"

namespace {

using TarvoPkg::AnalyticsManager;

struct AnalyticsEvents : ::testing::Test {
    bp::test::TestWorld w;
    bp::MemoryPrefStore prefs;
    bp::MemoryEventQueue queue;
    bp::EventServices events{queue};

    AnalyticsEvents() {
        w->provide<bp::PrefStore>(&prefs);
        events.install(w.world);
    }
    std::vector<std::pair<std::string, std::string>> queued() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& e : queue.peek(100)) out.emplace_back(e.service, e.name);
        return out;
    }
};

using Q = std::vector<std::pair<std::string, std::string>>;

TEST_F(AnalyticsEvents, EventNamesCarryTheCurrentLevelAsSpecified) {
    struct Case {
        int level;
        const char* call;  // which operation
        const char* arg;
        const char* service;
        const char* expected;
    };
    const Case cases[] = {
        {0, "GameplayEvent", "Hide-Admob-Rect", "engine", "0-Hide-Admob-Rect"},
        {12, "GameplayEvent", "Show-Admob-Rect", "engine", "12-Show-Admob-Rect"},
        {119, "GameplayEvent", "Hide-Admob-Banner", "engine", "119-Hide-Admob-Banner"},
        {5, "SimpleEvent", "GameStart", "engine", "GameStart"},
        {3, "EventLevelCall", "Tap", "analytics", "Tap3"},
        {0, "EventLevelCall", "Tap", "analytics", "Tap0"},
        {40, "EventLevelCall", "SteerLeft", "analytics", "SteerLeft40"},
    };
    auto& obj = w->createObject("Analytics");
    auto& facade = obj.addComponent<AnalyticsManager>();
    auto& caller = obj.addComponent<FireBaseEventCall>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        queue.clear();
        prefs.setInt("currentLevel", c.level);
        bp::Component& target = std::string(c.call) == "EventLevelCall" ? static_cast<bp::Component&>(caller)
                                                                        : static_cast<bp::Component&>(facade);
        ASSERT_TRUE(target.callOp(c.call, bp::OpArg::ofString(c.arg)));
        EXPECT_EQ(queued(), (Q{{c.service, c.expected}}));
    }
}

TEST_F(AnalyticsEvents, GameplayOutcomeEventsGoToTheAnalyticsServiceByName) {
    prefs.setInt("currentLevel", 7);
    // What the bus's contact and finish handling send, directly to the service.
    bp::logAnalyticsEvent(w.world, "level_fail" + std::to_string(7));
    bp::logAnalyticsEvent(w.world, "level_complete" + std::to_string(7));
    EXPECT_EQ(queued(), (Q{{"analytics", "level_fail7"}, {"analytics", "level_complete7"}}));
    EXPECT_EQ(events.takeSent(), (std::vector<std::string>{"level_fail7", "level_complete7"}));
    EXPECT_TRUE(events.takeSent().empty());
}

TEST_F(AnalyticsEvents, ScenesBindControlsToTheirNamesThroughAStringArgument) {
    prefs.setInt("currentLevel", 2);
    auto& caller = w->createObject("Tap").addComponent<FireBaseEventCall>();
    bp::UiBinding b(&caller, "EventLevelCall", bp::OpArg::ofString("Tap"));
    EXPECT_EQ(b.describe(), "FireBaseEventCall.EventLevelCall(\"Tap\")");
    EXPECT_TRUE(b.invoke("test"));
    EXPECT_EQ(queued(), (Q{{"analytics", "Tap2"}}));
}

TEST_F(AnalyticsEvents, TheLastFacadeCreatedHoldsTheSlotAndDiesWithItsObject) {
    auto& first = w->createObject("A").addComponent<AnalyticsManager>();
    EXPECT_EQ(AnalyticsManager::Instance.get(), &first);
    auto& secondObj = w->createObject("B");
    auto& second = secondObj.addComponent<AnalyticsManager>();
    EXPECT_EQ(AnalyticsManager::Instance.get(), &second);
    w->destroy(secondObj);
    w.frames(1);
    EXPECT_FALSE(AnalyticsManager::Instance);  // callers that test for presence skip their call
}

TEST_F(AnalyticsEvents, BadNamesAreRejectedAndEverythingElseIsKept) {
    events.logEvent("");
    events.logEvent(std::string(101, 'x'));
    events.logEvent("bad\nname");
    events.logEvent(std::string(100, 'y'));
    EXPECT_EQ(queue.size(), 1u);
}

TEST_F(AnalyticsEvents, WithoutServicesEventsAreDroppedQuietly) {
    bp::test::TestWorld bare;
    auto& facade = bare->createObject("A").addComponent<AnalyticsManager>();
    facade.SimpleEvent("GameStart");
    bp::logAnalyticsEvent(bare.world, "level_fail0");
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(AnalyticsEvents, OptingOutQueuesNothingAndDropsWhatWaited) {
    events.logEvent("before");
    TarvoPkg::ServicesSettings::SetAnalyticsEnabled(w.world, false);
    EXPECT_EQ(prefs.getInt("AnalyticsOff", 0), 1);
    EXPECT_EQ(queue.size(), 0u);
    events.logEvent("during");
    EXPECT_EQ(queue.size(), 0u);
    TarvoPkg::ServicesSettings::SetAnalyticsEnabled(w.world, true);
    events.logEvent("after");
    EXPECT_EQ(queued(), (Q{{"analytics", "after"}}));
}

TEST_F(AnalyticsEvents, StoredOptOutAppliesAtStart) {
    prefs.setInt("AnalyticsOff", 1);
    TarvoPkg::ServicesSettings::Apply(w.world);
    events.customEvent("GameStart");
    EXPECT_EQ(queue.size(), 0u);
}

TEST(EventQueueBound, OldestDroppedPastTheBoundWithACount) {
    bp::MemoryEventQueue q(3);
    for (int i = 0; i < 5; ++i) q.append("analytics", "e" + std::to_string(i), i);
    auto left = q.peek(10);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left.front().name, "e2");
    EXPECT_EQ(q.dropped(), 2);
    q.acknowledge(left[1].seq);
    EXPECT_EQ(q.peek(10).front().name, "e4");
}

// The log switch: off means the bootstrap's error line never reaches the output.
TEST(LogSwitch, EnableLogsDecidesWhetherLinesReachTheLog) {
    for (bool enableLogs : {false, true}) {
        bp::test::TestWorld w;
        bp::Log::get().clearRecent();
        {
            bp::World::BuildScope scope(w.world);  // fields filled before Awake, as scene data does
            w->createObject("Logs").addComponent<TarvoPkg::LogsManager>().enableLogs = enableLogs;
        }
        bp::logError("Could not resolve all Firebase dependencies: %s", "QueueUnavailable");
        EXPECT_EQ(bp::Log::get().takeRecent().size(), enableLogs ? 1u : 0u) << "enableLogs=" << enableLogs;
        bp::Log::get().setEnabled(true);
    }
}

}  // namespace
