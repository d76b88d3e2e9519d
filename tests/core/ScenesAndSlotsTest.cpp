// Scene loading rules, static instance slots and templates.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>

#include "Recorder.h"
#include "TestWorld.h"
#include "core/Notification.h"
#include "core/RunState.h"
#include "core/Slot.h"

using namespace bp;
using bp::test::CallLog;
using bp::test::Recorder;
using bp::test::TestWorld;

namespace {

// Checks scene switching, static slots and posted work on a World. Such changes land when a frame
// runs, so these tests act, call frames and then assert. registerMarkers gives each scene one
// object named after it, so find tells which scene is live. The slot tests fill static handles
// that outlive their world, so they reset them at the end. The remaining tests cover templates,
// transforms, run-state resets and notifications, including from many threads.
void registerMarkers(World& w, std::vector<std::string> names) {
    // n is captured by value because the builder runs later, when names is gone.
    for (auto& n : names) w.registerScene(n, [n](World& world) { world.createObject("Marker_" + n); });
}

TEST(Scenes, TwoSynchronousLoadsInOneFrameRunInOrderAndTheLastStays) {
    TestWorld w;
    registerMarkers(w.world, {"A", "B", "C"});
    w->loadSceneNow("A");
    w->loadScene("B");
    w->loadScene("C");
    EXPECT_EQ(w->activeSceneName(), "A");  // nothing happens before the end of the frame
    w.frames(1);
    EXPECT_EQ(w->activeSceneName(), "C");
    EXPECT_NE(w->find("Marker_C"), nullptr);
    EXPECT_EQ(w->find("Marker_B"), nullptr);
    EXPECT_EQ(w->find("Marker_A"), nullptr);
}

TEST(Scenes, AsyncLoadKeepsTheOldSceneRunningUntilTheSwitch) {
    CallLog log;
    TestWorld w;
    w->registerScene("Old", [&](World& world) {
        auto& r = world.createObject("Old").addComponent<Recorder>();
        r.log = &log;
        r.label = "old";
        r.logFrames = true;
    });
    registerMarkers(w.world, {"New"});
    w->loadSceneNow("Old");
    w.frames(1);
    // Drops the entries up to here, so an old.Update found later was logged after the load was
    // requested.
    log.clear();
    auto op = w->loadSceneAsync("New");
    w.frames(1);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(w->activeSceneName(), "Old");
    EXPECT_NE(std::find(log.begin(), log.end(), "old.Update"), log.end());
    w.frames(3);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(w->activeSceneName(), "New");
}

TEST(Scenes, UnknownSceneIsLoggedAndTheGameStays) {
    TestWorld w;
    registerMarkers(w.world, {"A"});
    w->loadSceneNow("A");
    Log::get().clearRecent();
    w->loadScene("Nope");
    w.frames(1);
    EXPECT_EQ(w->activeSceneName(), "A");
    EXPECT_EQ(Log::get().takeRecent().size(), 1u);
}

// The three slot patterns the game uses.
class Kept : public Component {
    BP_COMPONENT(Kept)
  public:
    static inline Ref<Kept> Instance;
    // acrossLoads keeps the holder through a scene load. The claim leaves an existing holder in
    // place, and by default the later object is removed.
    void Awake() override { claimFirst(Instance, *this, {.acrossLoads = true}); }
};

class Local : public Component {
    BP_COMPONENT(Local)
  public:
    static inline Ref<Local> Instance;
    void Awake() override { claimLatest(Instance, *this); }
};

TEST(Slots, KeptSlotSurvivesLoadsAndDuplicatesRemoveThemselves) {
    TestWorld w;
    // Proves the second load ran; otherwise finding a single Keeper would mean nothing.
    int built = 0;
    w->registerScene("S", [&](World& world) {
        ++built;
        world.createObject("Keeper").addComponent<Kept>();
        world.createObject("Ctrl").addComponent<Local>();
    });
    w->loadSceneNow("S");
    Kept* first = Kept::Instance.get();
    // A copy of the handle, not a view of the slot: Local::Instance is refilled by the second
    // load, while this one still refers to the first component.
    Ref<Local> firstLocal = Local::Instance;
    ASSERT_NE(first, nullptr);
    w->loadScene("S");
    // The load lands at the end of the first frame; the second leaves time for the duplicate
    // Keeper to be removed.
    w.frames(2);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(Kept::Instance.get(), first);
    int keepers = 0;
    w->forEachObject([&](GameObject& o) { keepers += o.name == "Keeper"; });
    EXPECT_EQ(keepers, 1);
    // The scene-local slot of the first load reads empty; the new one is live.
    EXPECT_FALSE(firstLocal);
    EXPECT_TRUE(Local::Instance);
    w->destroy(Local::Instance->gameObject());
    w.frames(1);
    EXPECT_FALSE(Local::Instance);
    Kept::Instance.reset();
    Local::Instance.reset();
}

// The first-instance policy's answers to a duplicate, side by side: what is left of the
// duplicate after the frame, and that the first keeps the slot throughout.
class First : public Component {
    BP_COMPONENT(First)
  public:
    static inline Ref<First> Instance;
    static inline KeepFirst policy;
    bool claimed = false;
    void Awake() override { claimed = claimFirst(Instance, *this, policy); }
};

TEST(Slots, TheFirstInstanceKeepsTheSlotAndADuplicateGoesAsThePolicySays) {
    struct Case {
        KeepFirst::Duplicate duplicate;
        bool objectLeft, componentLeft;
    } cases[] = {
        {KeepFirst::Duplicate::DestroyObject, false, false},
        {KeepFirst::Duplicate::DestroyComponent, true, false},
        {KeepFirst::Duplicate::Leave, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.duplicate));
        TestWorld w;
        // Set before the components are added, since Awake reads it inside addComponent. Fields
        // not named here go back to their defaults.
        First::policy = {.duplicate = c.duplicate};
        First& a = w->createObject("A").addComponent<First>();
        GameObject& bObj = w->createObject("B");
        First& b = bObj.addComponent<First>();
        EXPECT_TRUE(a.claimed);
        EXPECT_FALSE(b.claimed);
        w.frames(1);
        EXPECT_EQ(First::Instance.get(), &a);
        EXPECT_EQ(w->find("B") != nullptr, c.objectLeft);
        // With DestroyObject, bObj now refers to an object that is gone, so it may be used only
        // when the object was left.
        if (c.objectLeft) {
            EXPECT_EQ(bObj.getComponent<First>() != nullptr, c.componentLeft);
        }
        // Once the first is gone, the next to wake takes the slot.
        w->destroy(a.gameObject());
        w.frames(1);
        // With Leave, B's component is still alive here, yet the slot reads empty: it is claimed
        // only in Awake.
        EXPECT_FALSE(First::Instance);
        First& d = w->createObject("D").addComponent<First>();
        EXPECT_EQ(First::Instance.get(), &d);
    }
    First::Instance.reset();
}

TEST(Slots, AStaleHandleNeverResolvesToAReusedSlot) {
    TestWorld w;
    auto& a = w->createObject("A");
    Ref<GameObject> ra(&a);
    w->destroy(a);
    w.frames(1);
    auto& b = w->createObject("B");  // likely reuses the freed slot index
    EXPECT_FALSE(ra);
    EXPECT_EQ(Ref<GameObject>(&b).get(), &b);
}

class Pointer : public Component {
    BP_COMPONENT(Pointer)
  public:
    Ref<GameObject> target;
    // Called on a copy so that handles into the template follow to the copied objects; a target
    // outside the map is left as it is.
    void remapRefs(const CloneMap& m) override { m.apply(target); }
};

TEST(RunState, EveryRegisteredStaticGoesBackToItsStartOfRunValue) {
    static int laps = 0;
    static std::string mode = "classic";
    static const RunStateReset lapsReset{[] { laps = 0; }};
    static const RunStateReset modeReset{[] { mode = "classic"; }};
    laps = 7;
    mode = "challenge";
    resetRunState();
    EXPECT_EQ(laps, 0);
    EXPECT_EQ(mode, "classic");
    // At least two, as other statics in the test program may be registered as well.
    EXPECT_GE(RunStateReset::count(), 2u);
}

TEST(Templates, CopiesKeepOrderAndRemapInternalRefs) {
    TestWorld w;
    auto& t = w->createTemplate("Level");
    auto& start = w->createObject("Start", &t);
    w->createObject("Barrier", &t);
    auto& outside = w->createObject("Outside");
    auto& p1 = t.addComponent<Pointer>();
    p1.target = &start;
    auto& p2 = w->createObject("Other", &t).addComponent<Pointer>();
    p2.target = &outside;
    auto& parent = w->createObject("Holder");
    // The template holds Start, Barrier and Other, hence three children. The copied root's Pointer
    // must name the new Start, not the template's, while the copy of Other still points at
    // Outside.
    GameObject& copy = w->instantiate(t, &parent);
    ASSERT_EQ(copy.childCount(), 3u);
    EXPECT_EQ(copy.child(0)->name, "Start");
    EXPECT_EQ(copy.child(1)->name, "Barrier");
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy.getComponent<Pointer>()->target.get(), copy.child(0));
    EXPECT_EQ(copy.child(2)->getComponent<Pointer>()->target.get(), &outside);
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_FALSE(t.activeInHierarchy());  // templates never run
}

TEST(Transforms, RotateAroundAPointMovesAndTurns) {
    TestWorld w;
    auto& o = w->createObject("O");
    o.transform().setPosition({10, 0, 0});
    // A quarter turn about +Y takes +X to -Z, so (10, 0, 0) lands at (0, 0, -10). The child's
    // local (0, 0, 1) then turns to +X, giving (1, 0, -10).
    o.transform().rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    EXPECT_NEAR(o.transform().position().x, 0, 1e-4);
    EXPECT_NEAR(o.transform().position().z, -10, 1e-4);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90, 1e-3);
    auto& c = w->createObject("C", &o);
    c.transform().localPosition = {0, 0, 1};
    Vec3 p = c.transform().position();  // o faces +X now
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.z, -10, 1e-4);
}

TEST(Transforms, EulerRoundTrip) {
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 100, 5), Vec3(0, 270, 0), Vec3(45, 0, 300)}) {
        Vec3 back = ToEuler(FromEuler(e));
        // Compares the rotations, not the angles, since different Euler triples can describe the
        // same rotation.
        EXPECT_LT(AngleBetween(FromEuler(back), FromEuler(e)), 1e-2) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Notifications, RaiseInOrderRemoveOneBindingEmptyIsANoOp) {
    Notification<int> n;
    n.raise(1);
    std::vector<std::string> got;
    int a = 0, b = 0;
    n.add(&a, "H", [&](int v) { got.push_back("a" + std::to_string(v)); });
    n.add(&b, "H", [&](int v) { got.push_back("b" + std::to_string(v)); });
    n.add(&a, "H", [&](int v) { got.push_back("a2_" + std::to_string(v)); });
    n.raise(7);
    EXPECT_EQ(got, (std::vector<std::string>{"a7", "b7", "a2_7"}));
    got.clear();
    EXPECT_TRUE(n.remove(&a, "H"));  // the most recent binding of that owner
    n.raise(8);
    EXPECT_EQ(got, (std::vector<std::string>{"a8", "b8"}));
    // Owner and name must both match: b is bound, but not under Other.
    EXPECT_FALSE(n.remove(&b, "Other"));
}

TEST(Notifications, AddAndRemoveFromManyThreadsWhileRaising) {
    Notification<> n;
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(t);
            int owners[8];
            for (int i = 0; i < 2000; ++i) {
                // Only the addresses serve as owners; the values are never read. Each thread has
                // its own array, so it removes just what it added, and the size ends at zero.
                int* owner = &owners[rng() % 8];
                n.add(owner, "h", [&] { calls.fetch_add(1, std::memory_order_relaxed); });
                n.remove(owner, "h");
            }
        });
    }
    std::thread raiser([&] {
        while (!stop) n.raise();
    });
    for (auto& t : threads) t.join();
    // Set after the workers are joined, so raising goes on while they run, and before raiser.join,
    // which would otherwise never return.
    stop = true;
    raiser.join();
    EXPECT_EQ(n.size(), 0u);
}

TEST(MainThread, WorkPostedFromOtherThreadsRunsInTheNextFrame) {
    TestWorld w;
    std::atomic<int> posted{0};
    // A plain int is enough: the posted work runs inside frames on this thread, while posted is
    // raised by four threads at once.
    int ran = 0;
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                w->mainThread().post([&] { ++ran; });
                ++posted;
            }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(ran, 0);
    w.frames(1);
    EXPECT_EQ(ran, 400);
}

}  // namespace
