// The lifecycle contract the game's components rely on, as a table of scenarios
// checked with a recorder component.
#include <gtest/gtest.h>

#include <functional>

#include "Recorder.h"
#include "TestWorld.h"

using namespace bp;
using bp::test::CallLog;
using bp::test::Recorder;
using bp::test::TestWorld;

namespace {

// Each scenario gets a fresh world and an empty log, drives the world through its steps and has
// the whole log compared with the expected list, so a missing, extra or misplaced hook fails.
// Entries starting with -- are pushed by the scenario to show which step a hook follows. rec sets
// the log only after addComponent returns; on an active object outside a BuildScope, Awake has run
// by then and leaves no entry. Scenarios that need it build in a scope, under an inactive object
// or in a scene builder. The FrameOrder tests check the phases within a frame.
Recorder& rec(GameObject& o, CallLog& log, std::string label, bool frames = false) {
    auto& r = o.addComponent<Recorder>();
    r.log = &log;
    r.label = std::move(label);
    r.logFrames = frames;
    return r;
}

struct Scenario {
    const char* name;
    std::function<void(TestWorld&, CallLog&)> run;
    CallLog expected;
};

const Scenario kScenarios[] = {
    {"created inactive, then activated",
     [](TestWorld& w, CallLog& log) {
         auto& o = w->createObject("A");
         // Must come before rec: with the object already inactive, Awake waits for
         // setActive(true), by which time log and label are set.
         o.setActive(false);
         rec(o, log, "A");
         log.push_back("--activate");
         o.setActive(true);
         w.frames(1);
     },
     {"--activate", "A.Awake", "A.OnEnable", "A.Start"}},

    {"component disabled at creation wakes but does not start until enabled",
     [](TestWorld& w, CallLog& log) {
         Recorder* r;
         {
             // Holds Awake back until the closing brace, so the component is already disabled when
             // it wakes: Awake runs, OnEnable does not.
             World::BuildScope scope(w.world);
             auto& o = w->createObject("A");
             r = &rec(o, log, "A");
             r->setEnabled(false);
         }
         w.frames(2);
         log.push_back("--enable");
         r->setEnabled(true);
         w.frames(1);
     },
     {"A.Awake", "--enable", "A.OnEnable", "A.Start"}},

    {"a child under an inactive parent wakes when the parent activates",
     [](TestWorld& w, CallLog& log) {
         auto& p = w->createObject("P");
         p.setActive(false);
         auto& c = w->createObject("C", &p);
         rec(c, log, "C");
         w.frames(1);
         log.push_back("--activate parent");
         p.setActive(true);
         w.frames(1);
         log.push_back("--deactivate parent");
         p.setActive(false);
     },
     {"--activate parent", "C.Awake", "C.OnEnable", "C.Start", "--deactivate parent", "C.OnDisable"}},

    {"object created during a frame update starts before its first hook (the late update)",
     [](TestWorld& w, CallLog& log) {
         w.frameDelta = 0.02f;  // one fixed step per frame
         auto& a = w->createObject("A");
         auto& r = rec(a, log, "A");
         w.frames(1);
         log.clear();
         bool spawned = false;
         r.onUpdate = [&](Recorder& self) {
             if (spawned) return;
             spawned = true;
             World::BuildScope scope(self.world());  // fields first, then Awake
             auto& b = self.world().createObject("B");
             rec(b, log, "B", true);
             log.push_back("--spawned");
         };
         // A spawns B during update, after the fixed steps, so B's first frame hook is LateUpdate,
         // with Start just before it. The next frame runs all three.
         w.frames(1);
         log.push_back("--next frame");
         w.frames(1);
     },
     {"--spawned", "B.Awake", "B.OnEnable", "B.Start", "B.LateUpdate", "--next frame", "B.FixedUpdate",
      "B.Update", "B.LateUpdate"}},

    {"destroy during iteration: the victim gets no more updates and is torn down at frame end",
     [](TestWorld& w, CallLog& log) {
         auto& a = w->createObject("A");
         auto& b = w->createObject("B");
         auto& ra = rec(a, log, "A");
         rec(b, log, "B", true);
         w.frames(1);
         log.clear();
         Ref<GameObject> victim(&b);
         // victim is captured by value, so the hook keeps its own handle. A's update comes before
         // B's, which is why no B.Update is expected.
         ra.onUpdate = [&, victim](Recorder& self) {
             if (victim) {
                 self.world().destroy(*victim);
                 log.push_back("--destroy requested");
             }
         };
         w.frames(1);
         log.push_back(victim ? "--alive" : "--gone");
     },
     {"B.FixedUpdate", "--destroy requested", "B.OnDisable", "B.OnDestroy", "--gone"}},

    {"scene switch: old scene torn down, kept object untouched, new scene woken",
     [](TestWorld& w, CallLog& log) {
         w->registerScene("One", [&](World& world) {
             auto& k = world.createObject("Keeper");
             rec(k, log, "K");
             world.dontDestroyOnLoad(k);
             rec(world.createObject("X"), log, "X");
         });
         w->registerScene("Two", [&](World& world) { rec(world.createObject("Y"), log, "Y"); });
         w->loadSceneNow("One");
         w.frames(1);
         log.push_back("--load Two");
         w->loadScene("Two");
         // The switch happens at the end of the first frame and wakes Y; the second frame runs
         // Y.Start.
         w.frames(2);
     },
     {"K.Awake", "K.OnEnable", "X.Awake", "X.OnEnable", "K.Start", "X.Start", "--load Two", "X.OnDisable",
      "X.OnDestroy", "Y.Awake", "Y.OnEnable", "Y.Start"}},
};

class Lifecycle : public ::testing::TestWithParam<Scenario> {};

TEST_P(Lifecycle, CallOrder) {
    // Declared before the world so that it is destroyed after it: the Recorders hold a plain
    // pointer to this log.
    CallLog log;
    TestWorld w;
    GetParam().run(w, log);
    EXPECT_EQ(log, GetParam().expected);
}

// GoogleTest allows only letters, digits and underscores in these names, so the index is used
// instead of the scenario's text: the scene switch is case5.
INSTANTIATE_TEST_SUITE_P(Scenarios, Lifecycle, ::testing::ValuesIn(kScenarios),
                         [](const auto& param) { return "case" + std::to_string(param.index); });

// One frame in order: fixed steps, update, delayed calls, routines, late update.
class Phases : public Component {
    BP_COMPONENT(Phases)
    BP_OPS(Phases, BP_OP(Phases, Delayed))
  public:
    CallLog* log = nullptr;
    // StartCoroutine runs Run up to its first co_await at once, so routine-start is logged before
    // the first fixed step. The zero-delay call still waits for its phase after update.
    void Start() override {
        Invoke("Delayed", 0.f);
        StartCoroutine(Run());
    }
    void FixedUpdate() override { log->push_back("fixed"); }
    void Update() override { log->push_back("update"); }
    void LateUpdate() override { log->push_back("late"); }
    void Delayed() { log->push_back("delayed"); }
    Routine Run() {
        log->push_back("routine-start");
        co_await NextFrame{};
        log->push_back("routine");
    }
};

TEST(FrameOrder, FixedThenUpdateThenDelayedThenRoutinesThenLate) {
    TestWorld w;
    w.frameDelta = 0.02f;  // exactly one fixed step per frame
    CallLog log;
    // Phases does not check log for null, so it must be set before the first frame runs its hooks.
    w->createObject("P").addComponent<Phases>().log = &log;
    w.frames(2);
    CallLog expected = {"routine-start", "fixed",  "update",  "delayed", "late",
                        "fixed",         "update", "routine", "late"};
    EXPECT_EQ(log, expected);
}

TEST(FrameOrder, FixedStepsFollowTheAccumulatorAndTheCatchUpCap) {
    CallLog log;
    TestWorld w;
    auto& p = w->createObject("P").addComponent<Phases>();
    p.log = &log;
    auto fixedCount = [&] { return std::count(log.begin(), log.end(), "fixed"); };
    w.frameDelta = 1.f / 60.f;
    w.frames(60);  // one second: 50 steps of 0.02
    EXPECT_EQ(fixedCount(), 50);
    log.clear();
    w.world.time().maxFixedStepsPerFrame = 4;
    w.world.frame(0.3f);  // would be 15 steps; the cap holds it to 4
    EXPECT_EQ(fixedCount(), 4);
    log.clear();
    w.world.time().timeScale = 0;
    w.frames(30);
    // Zero also shows that the 11 steps cut off by the cap are not made up in these later frames.
    EXPECT_EQ(fixedCount(), 0);
}

}  // namespace
