// The automation script runner against a fake host: step timing, taps through the
// pointer path, holds released by the same finger, direct calls, and exit status 3
// for a step that names something missing.
#include <gtest/gtest.h>

#include <sstream>

#include "TestWorld.h"
#include "app/automation/ScriptRunner.h"
#include "prefs/MemoryPrefStore.h"

using namespace automation;
using nlohmann::json;

namespace {

struct FakeHost : AutomationHost {
    std::vector<WidgetInfo> list;
    std::vector<std::string> pointerLog;
    std::vector<std::string> keys;
    float tilt = 0;
    std::vector<std::string> events;
    std::vector<WidgetInfo> widgets() override { return list; }
    std::vector<std::pair<std::string, std::string>> texts() override { return {{"Canvas/Title", "Bus"}}; }
    void pointer(int id, PointerPhase phase, bp::Vec2 p) override {
        const char* ph = phase == PointerPhase::Down ? "down" : phase == PointerPhase::Up ? "up" : "move";
        pointerLog.push_back(std::to_string(id) + " " + ph + " " + std::to_string(int(p.x)) + "," +
                             std::to_string(int(p.y)));
    }
    bool setKey(const std::string& k, bool down) override {
        if (k != "up" && k != "left") return false;
        keys.push_back(k + (down ? "+" : "-"));
        return true;
    }
    void setTilt(float x) override { tilt = x; }
    void setTouches(const std::vector<bp::Vec2>&) override {}
    std::vector<std::string> takeEvents() override { return std::exchange(events, {}); }
};

WidgetInfo widget(std::string path, std::string binding, std::optional<int> arg, bp::Vec2 c) {
    WidgetInfo w;
    w.path = path;
    w.objectName = path.substr(path.rfind('/') + 1);
    w.binding = binding;
    w.arg = arg;
    w.centre = c;
    w.allBindings = {binding};
    w.allArgs = {arg};
    return w;
}

class Target : public bp::Component {
    BP_COMPONENT(Target)
    BP_OPS(Target, BP_OP(Target, Poke))
  public:
    int pokes = 0;
    void Poke() { ++pokes; }
};

struct Harness {
    bp::test::TestWorld w;
    bp::MemoryPrefStore prefs;
    FakeHost host;
    std::ostringstream out;
    ScriptRunner runner{w.world, host, out};
    Harness() {
        w->provide<bp::PrefStore>(&prefs);
        w->registerScene("S", [](bp::World& world) { world.createObject("Thing").addComponent<Target>(); });
        w->loadSceneNow("S");
    }
    int play(const std::string& script, int maxFrames = 10000) {
        EXPECT_TRUE(runner.load(script, "test.json")) << runner.error();
        for (int i = 0; i < maxFrames && !runner.finished(); ++i) {
            runner.beforeFrame();
            if (runner.finished()) break;
            w.frames(1);
        }
        return runner.exitCode();
    }
    std::vector<json> dumps() {
        std::vector<json> d;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) d.push_back(json::parse(line));
        return d;
    }
};

TEST(ScriptRunner, WaitsFramesAndDumpsWithTheRequiredFields) {
    Harness h;
    h.prefs.setInt("currentLevel", 4);
    ASSERT_EQ(h.play(R"([{"dump":"a"},{"wait":0.5},{"frames":3},{"dump":"b"}])"), 0);
    auto d = h.dumps();
    ASSERT_EQ(d.size(), 2u);
    for (const char* f : {"label", "frame", "time", "scene", "timeScale", "prefs", "active", "buttons",
                          "texts", "events", "log"})
        EXPECT_TRUE(d[0].contains(f)) << f;
    EXPECT_EQ(d[0]["scene"], "S");
    EXPECT_EQ(d[0]["prefs"]["currentLevel"], 4);
    EXPECT_EQ(d[1]["frame"].get<long>() - d[0]["frame"].get<long>(), 30 + 3);
    EXPECT_NEAR(d[1]["time"].get<double>() - d[0]["time"].get<double>(), 0.55, 1e-3);
}

TEST(ScriptRunner, TapPressesThenLiftsOnTheNextFrameAndHoldsAreReleasedByTheSameFinger) {
    Harness h;
    h.host.list = {widget("Canvas/Play", "MainMenuScript.PlayBtnClick", {}, {100, 200}),
                   widget("Canvas/Modes/Classic", "ModeSelection.ClickOnMode", 0, {10, 10}),
                   widget("Canvas/Modes/Modern", "ModeSelection.ClickOnMode", 1, {20, 20}),
                   widget("Canvas/Pedal", "CarsController.ToogleAccelerate", {}, {300, 50})};
    ASSERT_EQ(h.play(R"([{"tap":"MainMenuScript.PlayBtnClick"},
                        {"tap":"ModeSelection.ClickOnMode","arg":1},
                        {"press":"CarsController.ToogleAccelerate"},{"frames":5},
                        {"release":"CarsController.ToogleAccelerate"}])"),
              0);
    std::vector<std::string> expected = {"10 down 100,200", "10 up 100,200",  "11 down 20,20",
                                         "11 up 20,20",     "12 down 300,50", "12 up 300,50"};
    EXPECT_EQ(h.host.pointerLog, expected);
}

TEST(ScriptRunner, InputStepsAndDirectCalls) {
    Harness h;
    ASSERT_EQ(
        h.play(R"([{"key":"up","down":true},{"tilt":0.2},{"call":"Target.Poke"},{"key":"up","down":false}])"),
        0);
    EXPECT_EQ(h.host.keys, (std::vector<std::string>{"up+", "up-"}));
    EXPECT_FLOAT_EQ(h.host.tilt, 0.2f);
    EXPECT_EQ(h.w->findObjectOfType<Target>()->pokes, 1);
}

TEST(ScriptRunner, DragMovesTheFingerOverTheGivenSeconds) {
    Harness h;
    ASSERT_EQ(h.play(R"([{"drag":"","from":[0,0],"to":[60,0],"seconds":0.5}])"), 0);
    ASSERT_GE(h.host.pointerLog.size(), 30u);
    EXPECT_EQ(h.host.pointerLog.front(), "10 down 0,0");
    EXPECT_EQ(h.host.pointerLog.back(), "10 up 60,0");
}

TEST(ScriptRunner, AStepNamingSomethingMissingEndsWithStatus3AndNamesTheStep) {
    struct Case {
        const char* script;
        const char* mention;
    };
    const Case cases[] = {
        {R"([{"frames":1},{"tap":"Nope.Click"}])", "step 2"},
        {R"([{"tap":"ModeSelection.ClickOnMode","arg":7}])", "arg 7"},
        {R"([{"call":"Missing.Op"}])", "no live instance of Missing"},
        {R"([{"call":"Target.NoSuchOp"}])", "no operation NoSuchOp"},
        {R"([{"key":"banana"}])", "unknown key"},
        {R"([{"jump":1}])", "unknown step"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.host.list = {widget("Canvas/Modes/Classic", "ModeSelection.ClickOnMode", 0, {10, 10})};
        EXPECT_EQ(h.play(c.script), 3) << c.script;
        EXPECT_NE(h.runner.error().find(c.mention), std::string::npos) << h.runner.error();
    }
}

TEST(ScriptRunner, RejectsAScriptThatIsNotAnArrayOfSteps) {
    Harness h;
    for (const char* bad : {"{}", "[1,2]", "not json", ""})
        EXPECT_FALSE(h.runner.load(bad, "bad.json")) << bad;
}

}  // namespace
