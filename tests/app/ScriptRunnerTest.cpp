// The automation script runner against a fake host: step timing, taps through the
// pointer path, holds released by the same finger, direct calls, and exit status 3
// for a step that names something missing.
#include <gtest/gtest.h>

#include <sstream>

#include "TestWorld.h"
#include "app/automation/ScriptRunner.h"
#include "core/Log.h"
#include "prefs/MemoryPrefStore.h"

using namespace automation;
using nlohmann::json;

namespace {

// Feeds JSON scripts to a ScriptRunner and checks what comes out at its three ends: the calls it
// makes on the host, the dump lines it writes, and its exit status with error text. Harness owns
// the world, the preference store, the fake host and the output stream, and builds the runner on
// them. A script must be loaded before frames run; play() then alternates the runner's
// beforeFrame() with one world frame until the runner reports that it has finished. The fake host
// keeps its records in plain vectors, so a test fills in widgets or texts first and reads the logs
// afterwards.
struct FakeHost : AutomationHost {
    std::vector<WidgetInfo> list;
    std::vector<std::string> pointerLog;
    std::vector<std::string> keys;
    float tilt = 0;
    std::vector<std::string> events;
    std::vector<WidgetInfo> widgets() override { return list; }
    std::string title = "Bus";
    std::vector<std::pair<std::string, std::string>> texts() override { return {{"Canvas/Title", title}}; }
    // Coordinates are cut to whole numbers, so a press at (100, 200) logs as "10 down 100,200" and
    // can be compared as text. A phase other than Down or Up is logged as a move.
    void pointer(int id, PointerPhase phase, bp::Vec2 p) override {
        const char* ph = phase == PointerPhase::Down ? "down" : phase == PointerPhase::Up ? "up" : "move";
        pointerLog.push_back(std::to_string(id) + " " + ph + " " + std::to_string(int(p.x)) + "," +
                             std::to_string(int(p.y)));
    }
    // A refused key returns false before anything is logged. The "banana" case below depends on
    // this to end its script with "unknown key".
    bool setKey(const std::string& k, bool down) override {
        if (k != "up" && k != "left") return false;
        keys.push_back(k + (down ? "+" : "-"));
        return true;
    }
    void setTilt(float x) override { tilt = x; }
    void setTouches(const std::vector<bp::Vec2>&) override {}
    // The exchange empties the list as it hands it over, so an event is returned by one call and
    // not again by the next.
    std::vector<std::string> takeEvents() override { return std::exchange(events, {}); }
};

// The object name is the last path segment: "Canvas/Play" gives "Play". A path without a slash is
// kept whole, because npos + 1 wraps to 0. The binding and its argument are also entered in the
// parallel lists, at the same index.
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

// Exposes one operation by name, so that a "call" step can reach it as "Target.Poke"; the counter
// shows how often it ran.
class Target : public bp::Component {
    BP_COMPONENT(Target)
    BP_OPS(Target, BP_OP(Target, Poke))
  public:
    int pokes = 0;
    void Poke() { ++pokes; }
};

// The runner is constructed from the world, the host and the stream, so it must stay declared
// after them: members are initialised in declaration order.
struct Harness {
    bp::test::TestWorld w;
    bp::MemoryPrefStore prefs;
    FakeHost host;
    std::ostringstream out;
    ScriptRunner runner{w.world, host, out};
    Harness() {
        w->provide<bp::PrefStore>(&prefs);
        // The scene is loaded at once, so a live Target exists before the first step of a script
        // runs.
        w->registerScene("S", [](bp::World& world) { world.createObject("Thing").addComponent<Target>(); });
        w->loadSceneNow("S");
    }
    // Returns the runner's exit status. The load check is an EXPECT because a gtest ASSERT cannot
    // be used in a function that returns a value. The frame cap keeps a script that never finishes
    // from hanging the test.
    int play(const std::string& script, int maxFrames = 10000) {
        EXPECT_TRUE(runner.load(script, "test.json")) << runner.error();
        for (int i = 0; i < maxFrames && !runner.finished(); ++i) {
            runner.beforeFrame();
            // The last step may complete inside beforeFrame(), and then no further world frame is
            // run.
            if (runner.finished()) break;
            w.frames(1);
        }
        return runner.exitCode();
    }
    // Reads the stream from its start, one JSON object per line. A line that is not valid JSON
    // makes parse() throw, which fails the test.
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
    // Half a second is 30 frames at 60 a second, and the "frames" step adds 3, so the dumps are 33
    // frames apart and 33/60 = 0.55 s. The dump steps themselves take no frame.
    EXPECT_EQ(d[1]["frame"].get<long>() - d[0]["frame"].get<long>(), 30 + 3);
    EXPECT_NEAR(d[1]["time"].get<double>() - d[0]["time"].get<double>(), 0.55, 1e-3);
}

TEST(ScriptRunner, TapPressesThenLiftsOnTheNextFrameAndHoldsAreReleasedByTheSameFinger) {
    Harness h;
    // Classic and Modern share one binding and differ by argument alone, so the tap with arg 1
    // must land on 20,20 and not on 10,10.
    h.host.list = {widget("Canvas/Play", "MainMenuScript.PlayBtnClick", {}, {100, 200}),
                   widget("Canvas/Modes/Classic", "ModeSelection.ClickOnMode", 0, {10, 10}),
                   widget("Canvas/Modes/Modern", "ModeSelection.ClickOnMode", 1, {20, 20}),
                   widget("Canvas/Pedal", "CarsController.ToogleAccelerate", {}, {300, 50})};
    ASSERT_EQ(h.play(R"([{"tap":"MainMenuScript.PlayBtnClick"},
                        {"tap":"ModeSelection.ClickOnMode","arg":1},
                        {"press":"CarsController.ToogleAccelerate"},{"frames":5},
                        {"release":"CarsController.ToogleAccelerate"}])"),
              0);
    // Finger ids start at 10 and go up by one with each gesture. The release lifts finger 12,
    // which the press put down, at the pedal's centre.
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
    // The drag names no widget and the host lists none, so the finger starts from the given
    // coordinates.
    ASSERT_EQ(h.play(R"([{"drag":"","from":[0,0],"to":[60,0],"seconds":0.5}])"), 0);
    // Half a second is 30 frames, so the log needs at least 30 entries. Being an ASSERT, it also
    // stops the test before front() and back() could be called on an empty log.
    ASSERT_GE(h.host.pointerLog.size(), 30u);
    EXPECT_EQ(h.host.pointerLog.front(), "10 down 0,0");
    EXPECT_EQ(h.host.pointerLog.back(), "10 up 60,0");
}

TEST(ScriptRunner, AStepNamingSomethingMissingEndsWithStatus3AndNamesTheStep) {
    struct Case {
        const char* script;
        const char* mention;
    };
    // These scripts are well formed, so they load and fail once the step is reached. Steps are
    // counted from 1, which makes the tap after "frames" step 2. The arg 7 case has a widget with
    // the right binding but argument 0.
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

// Every malformed or out-of-range step is refused before the script starts, with status 3
// and a message naming the step, instead of a type error aborting the game or a count
// wrapping round. The good first step shows the numbering.
TEST(ScriptRunner, MalformedStepsEndWithStatus3NamingTheStep) {
    // The step is a std::string because one case is assembled at run time around a name of 1000
    // characters.
    struct Case {
        std::string step;
        const char* mention;
    };
    // The large integers sit at type limits: 4294967296 is 2^32 and would become 0 in 32 bits,
    // 9223372036854775807 is the largest signed 64-bit value, and 18446744073709551615 would read
    // as -1 if taken as signed. Some mentions stop partway through the message, as they are
    // matched as substrings.
    const Case cases[] = {
        {R"({"key":"up","down":1})", "\"down\" must be true or false"},
        {R"({"release":5})", "\"release\" must be a string"},
        {R"({"press":"CarsController.ToogleAccelerate","object":5})", "\"object\" must be a string"},
        {R"({"tap":"A.B","arg":"1"})", "\"arg\" must be an integer"},
        {R"({"tap":"A.B","arg":4294967296})", "\"arg\" must be an integer"},
        {R"({"call":"Target.Poke","arg":[1]})", "\"arg\" must be a number"},
        {R"({"frames":9223372036854775807})", "\"frames\" must be an integer from 0 to 1e+06"},
        {R"({"frames":18446744073709551615})", "\"frames\" must be an integer from 0"},
        {R"({"frames":-1})", "\"frames\" must be an integer from 0"},
        {R"({"frames":2.5})", "\"frames\" must be an integer"},
        {R"({"wait":1e308})", "\"wait\" must be a number from 0 to 3600"},
        {R"({"wait":-0.5})", "\"wait\" must be a number from 0"},
        {R"({"wait":"1"})", "\"wait\" must be a number"},
        {R"({"realtime":1e308})", "\"realtime\" must be a number from 0 to 3600"},
        {R"({"drag":"","from":[0,0],"to":[5,5],"seconds":1e308})",
         "\"seconds\" must be a number from 0 to 60"},
        {R"({"drag":"","to":[5]})", "\"to\" must be [x, y]"},
        {R"({"tilt":1e308})", "\"tilt\" must be a number from -10 to 10"},
        {R"({"touch":[[1e308,0]]})", "\"touch\" must be a list of [x, y]"},
        {R"({"touch":[[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0]]})", "at most 10"},
        {R"({"dump":["label"]})", "\"dump\" must be a string"},
        {R"({"wait":1,"frames":2})", "holds two actions"},
        {R"({"wait":1,"wiat":2})", "\"wiat\" is not a field of a \"wait\" step"},
        {R"({"tap":")" + std::string(1000, 'x') + R"("})", "\"tap\" is longer than 200 characters"},
        {"7", "is not an object"},
    };
    for (const Case& c : cases) {
        Harness h;
        const std::string script = R"([{"frames":1},)" + c.step + "]";
        EXPECT_FALSE(h.runner.load(script, "bad.json")) << c.step;
        // No frame has run here, so the status must already be set by load().
        EXPECT_EQ(h.runner.exitCode(), 3) << c.step;
        // The trailing space keeps "step 2" from matching a number such as 20.
        EXPECT_NE(h.runner.error().find("step 2 "), std::string::npos) << h.runner.error();
        EXPECT_NE(h.runner.error().find(c.mention), std::string::npos) << h.runner.error();
        // The step is quoted, but never more than a line of it.
        EXPECT_LT(h.runner.error().size(), 400u) << c.step;
    }
}

// An array nested 100,000 deep used to overflow the stack when the message quoted the step.
TEST(ScriptRunner, DeepNestingIsRefusedBeforeParsing) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // An unknown verb and a known one are both tried, so the refusal cannot depend on which step
    // holds the nesting.
    for (const char* verb : {"zzz", "dump"}) {
        Harness h;
        EXPECT_FALSE(h.runner.load(std::string(R"([{")") + verb + R"(":)" + deep + "}]", "deep.json"));
        EXPECT_EQ(h.runner.exitCode(), 3);
        EXPECT_NE(h.runner.error().find("nested deeper than 8"), std::string::npos) << h.runner.error();
    }
    // Brackets inside strings are text, not nesting.
    Harness ok;
    // Counted as nesting, these 150 brackets would far exceed the limit of 8.
    EXPECT_EQ(ok.play(R"([{"dump":")" + std::string(150, '[') + R"("}])"), 0) << ok.runner.error();
}

// A stray byte that is not UTF-8 in a label, a store key or a log line must not stop the
// dump (nlohmann's serialiser throws on one).
TEST(ScriptRunner, DumpsReplaceBytesThatAreNotUtf8) {
    Harness h;
    // The literal is split because a hex escape takes in every hex digit that follows, and "\xff1"
    // would be read as one escape.
    h.host.title =
        "Level \xff"
        "1";
    h.prefs.setInt("key\xc0\xafx", 1);
    bp::logInfo("path /tmp/\xed\xa0\x80");
    ASSERT_EQ(h.play(R"([{"dump":"a"}])"), 0) << h.runner.error();
    auto d = h.dumps();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["texts"][0]["text"],
              "Level \uFFFD"
              "1");
    // Each of the two bad bytes in the key becomes its own U+FFFD, while the good letters around
    // them stay.
    EXPECT_TRUE(d[0]["prefs"].contains("key\uFFFD\uFFFDx")) << d[0]["prefs"].dump();
    EXPECT_NE(d[0]["log"].dump().find("/tmp/\uFFFD\uFFFD\uFFFD"), std::string::npos) << d[0]["log"].dump();
}

TEST(ScriptRunner, Utf8RepairKeepsGoodTextAndCutsOnCharacterBoundaries) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x8c", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x8c"},
        {"\xff", "\uFFFD"},
        {"a\xc3", "a\uFFFD"},                              // cut short
        {"\xc0\x80", "\uFFFD\uFFFD"},                      // overlong NUL
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    // Bad input yields one replacement per byte, not one per sequence: the three bytes of the
    // surrogate give three.
    for (const Case& c : cases) EXPECT_EQ(validUtf8(c.in), c.out) << c.in;
    // The euro sign takes bytes 3 to 5, so a limit of 3 would split it. The cut moves back to
    // "ab", and the dots are added beyond the limit. With a limit of 5 the text fits exactly and
    // gets no dots.
    EXPECT_EQ(truncateUtf8("ab\xe2\x82\xac", 3), "ab...");
    EXPECT_EQ(truncateUtf8("ab\xe2\x82\xac", 5), "ab\xe2\x82\xac");
}

// "[1,2]" is an array, but its elements are not objects, so it is refused as well. One runner
// takes all the attempts, so an earlier refusal must not make a later load succeed.
TEST(ScriptRunner, RejectsAScriptThatIsNotAnArrayOfSteps) {
    Harness h;
    for (const char* bad : {"{}", "[1,2]", "not json", ""})
        EXPECT_FALSE(h.runner.load(bad, "bad.json")) << bad;
}

}  // namespace
