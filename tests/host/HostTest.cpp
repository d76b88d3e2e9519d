// The host: which services a World gets for each choice of backends, the store's commit
// at the end of each frame, parts opened and closed around the engine systems, and the
// test helpers built on it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestHost.h"
#include "audio/AudioDevice.h"
#include "game/vehicle/VehicelController.h"
#include "prefs/MemoryPrefStore.h"
#include "prefs/PrefStore.h"
#include "prefs/SqlitePrefStore.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

// Each case names only the fields it changes; the rest keep the defaults of HostDesc. The five
// flags say which services must then exist, and a false one demands that the service is absent,
// not just unused.
TEST(Host, EachChoiceOfBackendsGivesItsServices) {
    struct Case {
        const char* what;
        host::HostDesc desc;
        bool prefs, renderer, physics, ui, audio;
    } cases[] = {
        {"the defaults: headless and complete", {}, true, true, true, true, true},
        {"physics only",
         {.renderer = host::Renderer::None,
          .audio = host::Audio::None,
          .store = host::Store::None,
          .ui = false},
         false,
         false,
         true,
         false,
         false},
        {"no physics, no audio",
         {.audio = host::Audio::None, .physics = false},
         true,
         true,
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Host h(c.desc);
        ASSERT_TRUE(h.ok()) << h.why();
        EXPECT_EQ(h.world().service<PrefStore>() != nullptr, c.prefs);
        EXPECT_EQ(h.renderer() != nullptr, c.renderer);
        EXPECT_EQ(h.world().service<PhysicsWorld>() != nullptr, c.physics);
        EXPECT_EQ(h.world().service<UiSystem>() != nullptr, c.ui);
        EXPECT_EQ(h.audio() != nullptr, c.audio);
        nlohmann::json d;
        h.describe(d);
        // The description must agree with what was built: a renderer is listed only when the host
        // has one.
        EXPECT_EQ(d.contains("renderer"), c.renderer);
        // Looked up only when audio is expected, because operator[] on a non-const json adds a
        // null entry for a missing key.
        if (c.audio) {
            EXPECT_EQ(d["audio"], "silent");
        }
    }
}

// Counts the end-of-frame commits of a memory store.
class CountingStore final : public PrefStore {
  public:
    // Raised by commitFrame alone; reads and writes go straight to the inner store and leave it
    // unchanged.
    int commits = 0;
    int getInt(std::string_view k, int d) const override { return inner_.getInt(k, d); }
    float getFloat(std::string_view k, float d) const override { return inner_.getFloat(k, d); }
    bool hasKey(std::string_view k) const override { return inner_.hasKey(k); }
    void setInt(std::string_view k, int v) override { inner_.setInt(k, v); }
    void setFloat(std::string_view k, float v) override { inner_.setFloat(k, v); }
    // Not passed on to the inner store: the values are in memory already, and only the number of
    // calls matters here.
    void commitFrame() override { ++commits; }
    std::vector<Entry> entries() const override { return inner_.entries(); }

  private:
    MemoryPrefStore inner_;
};

TEST(Host, TheStoreIsCommittedOnceAtTheEndOfEveryFrame) {
    CountingStore store;
    // The store is declared before the host, so it is destroyed after it. A given store is
    // borrowed and has to outlive the host that uses it.
    host::Host h({.store = host::Store::Given, .given = &store});
    for (int i = 0; i < 3; ++i) h.world().frame(1.f / 60);
    // Checked while the host is still open, so the count covers its construction and the three
    // frames, and nothing done at closing.
    EXPECT_EQ(store.commits, 3);
}

TEST(Host, TheSqliteStoreKeepsWhatAFrameWrote) {
    const fs::path dir = fs::temp_directory_path() / "host_store_test";
    // The folder has a fixed name, so whatever an earlier run left there is cleared first; an old
    // database could already hold the 7.
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The inner block ends the host, and with it its hold on the database, before the file is
        // opened again below.
        host::Host h({.store = host::Store::Sqlite, .storePath = dir / "prefs.sqlite"});
        ASSERT_TRUE(h.ok()) << h.why();
        h.prefs()->setInt("currentLevel", 7);
        h.world().frame(1.f / 60);
    }
    // Read back through a second, separate store, so the value must have reached the file. The
    // default 0 cannot pass for the 7 written.
    auto reopened = SqlitePrefStore::open(dir / "prefs.sqlite");
    ASSERT_NE(reopened.store, nullptr) << reopened.message;
    EXPECT_EQ(reopened.store->getInt("currentLevel", 0), 7);
    fs::remove_all(dir);
}

// Saves its state as the scene's objects go, after the last frame's commit.
class SavesOnDestroy : public Component {
    BP_COMPONENT(SavesOnDestroy)
  public:
    // Runs while the world is being torn down, so the store must still be among the world's
    // services at that point. A world without a store is allowed and nothing is written.
    void OnDestroy() override {
        if (PrefStore* p = world().service<PrefStore>()) p->setInt("SpeedActionDone", 1);
    }
};

TEST(Host, WhatObjectsStoreAsTheWorldEndsIsKept) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // database.
    const fs::path dir = fs::temp_directory_path() / ("host_destroy_store_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        host::Host h({.store = host::Store::Sqlite, .storePath = dir / "prefs.sqlite"});
        ASSERT_TRUE(h.ok()) << h.why();
        h.world().createObject("Lesson").addComponent<SavesOnDestroy>();
        // The only frame, and its commit, come before the object is destroyed. The value written
        // by OnDestroy is therefore kept only if the host commits again after the objects have
        // gone and before it closes the store.
        h.world().frame(1.f / 60);
    }
    auto reopened = SqlitePrefStore::open(dir / "prefs.sqlite");
    ASSERT_NE(reopened.store, nullptr) << reopened.message;
    EXPECT_EQ(reopened.store->getInt("SpeedActionDone", 0), 1);
    fs::remove_all(dir);
}

TEST(Host, AStoreThatCannotOpenIsReportedAndTheRestStillCloses) {
    // Folders cannot be created under /proc, so opening this store fails whatever rights the test
    // runs with.
    host::Host h({.store = host::Store::Sqlite, .storePath = "/proc/no/such/dir/prefs.sqlite"});
    EXPECT_FALSE(h.ok());
    EXPECT_FALSE(h.why().empty());
    // The failed store is not offered at all: callers see null instead of a store that loses what
    // they write.
    EXPECT_EQ(h.prefs(), nullptr);
    h.world().frame(1.f / 60);  // a World without a store still runs
}

TEST(Host, AGivenStoreIsUsedAndLeftToItsOwner) {
    MemoryPrefStore store;
    {
        host::Host h({.store = host::Store::Given, .given = &store});
        EXPECT_EQ(h.world().service<PrefStore>(), &store);
        h.prefs()->setInt("SaveUnlockLvlCount", 3);
    }
    // Read after the host has gone: the store is a local of this test, so the host must neither
    // delete it nor clear it.
    EXPECT_EQ(store.getInt("SaveUnlockLvlCount", 0), 3);
}

// Records the order parts are opened and closed in, and whether the engine systems were
// still there when it closed.
struct OrderPart : host::HostPart {
    // Borrowed, and written to by close() while the host is being destroyed, so the vector must
    // outlive the host.
    std::vector<std::string>* log;
    std::string name;
    OrderPart(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void open(host::Host& h) override {
        // The physics is asked for at the moment of the call, so the suffix records whether the
        // engine systems existed just then.
        log->push_back("open " + name + (h.physics() ? " with physics" : ""));
    }
    void close(host::Host& h) override {
        log->push_back("close " + name + (h.physics() ? " with physics" : ""));
    }
    void describe(nlohmann::json& d) const override { d[name] = true; }
};

TEST(Host, PartsOpenWhenAddedAndCloseInReverseBeforeTheSystems) {
    // Declared outside the block, so that it is still there for the close entries and can be read
    // after the host has ended.
    std::vector<std::string> log;
    {
        host::Host h;
        h.add(std::make_unique<OrderPart>(&log, "ads"));
        h.add(std::make_unique<OrderPart>(&log, "analytics"));
        nlohmann::json d;
        h.describe(d);
        EXPECT_TRUE(d["ads"]);
        EXPECT_TRUE(d["analytics"]);
    }
    // Parts close last in, first out, so a part can still rely on those added before it. "with
    // physics" on the close entries shows that the engine systems go only after the parts.
    EXPECT_EQ(log, (std::vector<std::string>{"open ads with physics", "open analytics with physics",
                                             "close analytics with physics", "close ads with physics"}));
}

TEST(TestHost, ASpawnedBusStandsOnTheGroundAndFallsWithoutIt) {
    for (bool ground : {true, false}) {
        SCOPED_TRACE(ground ? "on the ground" : "no ground");
        TestHost h({.store = host::Store::None});
        h.frameDelta = 0.02f;
        // The two runs differ only in whether there is ground. The limits below lie far apart,
        // within 0.5 of zero against lower than -5, so a bus that settles a little is not taken
        // for a falling one.
        GameObject& bus = h.spawnBus({}, ground);
        ASSERT_NE(bus.getComponent<VehicelController>(), nullptr);
        h.step(2.f);
        const float y = bus.transform().position().y;
        if (ground)
            EXPECT_NEAR(y, 0.f, 0.5f);
        else
            EXPECT_LT(y, -5.f);
    }
}

TEST(TestHost, AnUnknownSceneIsRefused) {
    TestHost h;
    EXPECT_FALSE(h.loadScene("NoSuchScene"));
    // The same host then loads a known scene, so a refusal must leave it fit for use.
    EXPECT_TRUE(h.loadScene("Sandbox"));
    EXPECT_EQ(h->activeSceneName(), "Sandbox");
}

// A component whose operation counts its calls, behind a button.
class Counter : public Component {
    BP_COMPONENT(Counter)
    BP_OPS(Counter, BP_OP(Counter, Hit))
  public:
    int hits = 0;
    // Listed in BP_OPS, which lets a binding reach it by the name "Hit".
    void Hit() { ++hits; }
};

TEST(TestHost, TappingABindingClicksTheButtonThatCallsIt) {
    TestHost h;
    GameObject& canvas = h->createObject("Canvas");
    canvas.addComponent<Canvas>();
    Counter& counter = h->createObject("Counter").addComponent<Counter>();
    Button& b = UiKit::button(canvas, "Hit", {.size = {300, 120}}, "HIT");
    // The binding holds the component and the operation's name as text, so renaming Hit means
    // changing this string and the one passed to tapBinding.
    b.onClick.push_back(UiBinding{&counter, "Hit"});
    h.frames(1);
    EXPECT_TRUE(h.tapBinding("Counter.Hit"));
    EXPECT_EQ(counter.hits, 1);
    // No button is bound to this operation, so the call reports false and clicks nothing; the
    // count stays at 1.
    EXPECT_FALSE(h.tapBinding("Counter.Miss"));
    EXPECT_EQ(counter.hits, 1);
}

}  // namespace
}  // namespace bp::test
