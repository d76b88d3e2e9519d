// Delayed calls and routines against the clocks: time scale 0 holds game time,
// real-time waits keep going, everything owned by an object dies with it.
#include <gtest/gtest.h>

#include "Recorder.h"
#include "TestWorld.h"

using namespace bp;
using bp::test::CallLog;
using bp::test::Recorder;
using bp::test::TestWorld;

namespace {

// Schedules delayed calls or routines on a component, advances the world with step and checks what
// has fired. spawn runs a frame and then clears the log, so the component has started and the log
// holds only what the test causes. Step lengths end clearly before or after a due time, which
// keeps frame rounding out of the results. Waiter stamps its wake-ups with unscaled time, which
// runs on while game time is held.
Recorder& spawn(TestWorld& w, CallLog& log, const char* label = "R") {
    auto& r = w->createObject(label).addComponent<Recorder>();
    r.log = &log;
    r.label = label;
    w.frames(1);
    log.clear();
    return r;
}

TEST(DelayedCalls, FireOnceAfterTheirDelayInGameTime) {
    CallLog log;
    TestWorld w;
    auto& r = spawn(w, log);
    r.Invoke("Ping", 1.0f);
    w.step(0.95f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(r.IsInvoking("Ping"));
    // Takes the total to 1.05 seconds, just past the delay of 1.
    w.step(0.1f);
    EXPECT_EQ(log, CallLog{"R.Ping"});
    w.step(2.f);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(r.IsInvoking("Ping"));
}

TEST(DelayedCalls, TimeScaleZeroHoldsThem) {
    CallLog log;
    TestWorld w;
    auto& r = spawn(w, log);
    r.Invoke("Ping", 0.5f);
    w->time().timeScale = 0;
    w.step(5.f);
    EXPECT_TRUE(log.empty());
    w->time().timeScale = 1;
    // 0.6 covers the whole 0.5 delay, none of which passed during the hold.
    w.step(0.6f);
    EXPECT_EQ(log, CallLog{"R.Ping"});
}

TEST(DelayedCalls, CancelByNameDropsOnlyThatName) {
    CallLog log;
    TestWorld w;
    auto& r = spawn(w, log);
    r.Invoke("Ping", 0.2f);
    r.Invoke("Ping", 0.4f);
    r.Invoke("Pong", 0.3f);
    // Drops both pending Pings, the one at 0.2 and the one at 0.4.
    r.CancelInvoke("Ping");
    w.step(1.f);
    EXPECT_EQ(log, CallLog{"R.Pong"});
}

TEST(DelayedCalls, ALaterCallDoesNotCancelAnEarlierOne) {
    CallLog log;
    TestWorld w;
    auto& r = spawn(w, log);
    r.Invoke("Ping", 0.5f);
    w.step(0.25f);
    r.Invoke("Ping", 0.5f);
    // The clock is now at 0.55: the first call was due at 0.5, while the second is due at 0.75 and
    // fires in the next step, which ends at 0.85.
    w.step(0.3f);
    EXPECT_EQ(log, CallLog{"R.Ping"});
    w.step(0.3f);
    EXPECT_EQ(log, (CallLog{"R.Ping", "R.Ping"}));
}

TEST(DelayedCalls, DieWithTheirObject) {
    CallLog log;
    TestWorld w;
    auto& r = spawn(w, log);
    r.Invoke("Ping", 0.5f);
    w->destroy(r.gameObject());
    w.step(1.f);
    EXPECT_EQ(log, (CallLog{"R.OnDisable", "R.OnDestroy"}));
    // The call is removed from the queue, not merely skipped when due.
    EXPECT_EQ(w->pendingDelayedCalls(), 0u);
}

TEST(DelayedCalls, UnknownOperationIsLoggedNotCalled) {
    CallLog log;
    TestWorld w;
    auto& r = spawn(w, log);
    Log::get().clearRecent();
    r.Invoke("NoSuchThing", 0.f);
    w.frames(1);
    auto lines = Log::get().takeRecent();
    // Stops the test here if nothing was logged, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("NoSuchThing"), std::string::npos);
}

class Waiter : public Component {
    BP_COMPONENT(Waiter)
  public:
    std::vector<std::pair<std::string, double>> marks;  // label, unscaled time
    Routine GameWait(float s) {
        co_await WaitForSeconds{s};
        marks.push_back({"game", world().time().unscaledTime});
    }
    Routine RealWait(float s) {
        co_await WaitForSecondsRealtime{s};
        marks.push_back({"real", world().time().unscaledTime});
        // A second wait gives two marks whose distance can be measured without knowing when the
        // routine began.
        co_await WaitForSecondsRealtime{s};
        marks.push_back({"real2", world().time().unscaledTime});
    }
};

TEST(Routines, RealTimeWaitsRunUnderTimeScaleZeroAndGameWaitsHold) {
    TestWorld w;
    auto& wt = w->createObject("W").addComponent<Waiter>();
    w.frames(1);
    w->time().timeScale = 0;
    wt.StartCoroutine(wt.GameWait(0.5f));
    wt.StartCoroutine(wt.RealWait(0.5f));
    w.step(1.5f);
    ASSERT_EQ(wt.marks.size(), 2u);
    EXPECT_EQ(wt.marks[0].first, "real");
    EXPECT_EQ(wt.marks[1].first, "real2");
    // A wait ends on a frame, so the gap may differ from 0.5 by up to one frame of 1/60 second.
    EXPECT_NEAR(wt.marks[1].second - wt.marks[0].second, 0.5, 1.0 / 60 + 1e-6);
    w->time().timeScale = 1;
    w.step(0.6f);
    ASSERT_EQ(wt.marks.size(), 3u);
    EXPECT_EQ(wt.marks[2].first, "game");
}

TEST(Routines, EndWhenTheirObjectIsDestroyed) {
    TestWorld w;
    auto& wt = w->createObject("W").addComponent<Waiter>();
    w.frames(1);
    wt.StartCoroutine(wt.GameWait(0.5f));
    EXPECT_EQ(w->runningRoutines(), 1u);
    w->destroy(wt.gameObject());
    w.step(1.f);
    EXPECT_EQ(w->runningRoutines(), 0u);
}

}  // namespace
