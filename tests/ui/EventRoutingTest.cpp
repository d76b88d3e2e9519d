// Hit-testing and pointer routing: which element gets each pointer, and what it hears.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "core/Log.h"
#include "ui/EventTrigger.h"

namespace bp::test {
namespace {

// One pointer action of a case. `id` is a touch id on the touch path and a pointer id on the
// injected path, and `p` is a screen position in pixels. The list a step sits in decides its
// frame: all the ops of one FrameOps are applied before a single frame runs.
struct Op {
    enum Kind { Down, Move, Up } kind;
    int id;
    Vec2 p;
};
using FrameOps = std::vector<Op>;

// One row of the table: the pointer script, the recorder log it must produce over the whole
// script, and the element left selected. An empty `expected` means that no binding may run at all.
struct RoutingCase {
    const char* name;
    bool panelActive;
    bool inject;  // through EventSystem::injectPointer instead of touches
    std::vector<FrameOps> frames;
    std::vector<std::string> expected;
    std::string selectedAfter;  // path, "" for none
    // googletest finds this by argument lookup and prints the row's name in failure messages
    // instead of a dump of its bytes.
    friend void PrintTo(const RoutingCase& c, std::ostream* os) { *os << c.name; }
};

// Back and Front overlap (Front is the later sibling); Under sits beneath an inactive
// panel holding Hidden; Locked is a non-interactable button over Behind; two pedals.
struct RoutingScene : UiFixture {
    // Kept so that a case can switch the panel on or off after the scene is built.
    GameObject* panelObject = nullptr;
    // Creation order is sibling order, and a later sibling lies on top. The last number of each
    // button is what its log entries carry, so "down:4" comes from Under. Positions are centres:
    // Back covers x 760 to 1160 and Front 860 to 1260, so x 1000 hits both and x 800 only Back.
    RoutingScene() {
        button("Back", {960, 540}, {400, 400}, 1);
        button("Front", {1060, 540}, {400, 400}, 2);
        button("Under", {300, 540}, {200, 200}, 4);
        panelObject = &w->createObject("Panel", canvasObject);
        // The panel fills the canvas, so Hidden's {300, 540} inside it is the same screen point as
        // Under's.
        panelObject->addComponent<RectTransform>().stretch();
        button("Hidden", {300, 540}, {200, 200}, 3, panelObject);
        button("Behind", {1600, 540}, {200, 200}, 5);
        // Locked covers Behind exactly. If a non-interactable button let the pointer through, the
        // log would show 5.
        button("Locked", {1600, 540}, {200, 200}, 6).interactable = false;
        button("PedalA", {300, 150}, {200, 200}, 7);
        button("PedalB", {1600, 150}, {200, 200}, 8);
        panelObject->setActive(false);
    }
};

// Names become test names, so each must be unique and made of letters, digits or underscores.
// Every script releases each pointer it presses, because the test expects none to be down at the
// end. Selection follows the latest press, not the latest release: with two touches PedalB is
// pressed second and stays selected although PedalA is let go last.
const std::vector<RoutingCase> kCases = {
    {"OverlapGoesToLaterSibling",
     false,
     false,
     {{{Op::Down, 0, {1000, 540}}}, {{Op::Up, 0, {1000, 540}}}},
     {"down:2", "up:2", "click:2"},
     "Canvas/Front"},
    {"UncoveredPartOfLowerElement",
     false,
     false,
     {{{Op::Down, 0, {800, 540}}}, {{Op::Up, 0, {800, 540}}}},
     {"down:1", "up:1", "click:1"},
     "Canvas/Back"},
    {"InactiveParentHidesItsChildren",
     false,
     false,
     {{{Op::Down, 0, {300, 540}}}, {{Op::Up, 0, {300, 540}}}},
     {"down:4", "up:4", "click:4"},
     "Canvas/Under"},
    {"ActiveParentChildIsOnTop",
     true,
     false,
     {{{Op::Down, 0, {300, 540}}}, {{Op::Up, 0, {300, 540}}}},
     {"down:3", "up:3", "click:3"},
     "Canvas/Panel/Hidden"},
    {"NonInteractableButtonSwallowsTheTap",
     false,
     false,
     {{{Op::Down, 0, {1600, 540}}}, {{Op::Up, 0, {1600, 540}}}},
     {},
     ""},
    {"TwoTouchesOnTwoElements",
     false,
     false,
     {{{Op::Down, 0, {300, 150}}},
      {{Op::Down, 1, {1600, 150}}},
      {{Op::Up, 1, {1600, 150}}},
      {{Op::Up, 0, {300, 150}}}},
     {"down:7", "down:8", "up:8", "click:8", "up:7", "click:7"},
     "Canvas/PedalB"},
    {"DragThatLeavesStillDeliversUpButNoClick",
     false,
     false,
     {{{Op::Down, 0, {1000, 540}}}, {{Op::Move, 0, {1500, 900}}}, {{Op::Up, 0, {1500, 900}}}},
     {"down:2", "up:2"},
     "Canvas/Front"},
    {"DragOutAndBackClicks",
     false,
     false,
     {{{Op::Down, 0, {1000, 540}}},
      {{Op::Move, 0, {1500, 900}}},
      {{Op::Move, 0, {1000, 500}}},
      {{Op::Up, 0, {1000, 500}}}},
     {"down:2", "up:2", "click:2"},
     "Canvas/Front"},
    {"ReleaseOverAnotherButtonClicksNeither",
     false,
     false,
     {{{Op::Down, 0, {300, 150}}}, {{Op::Move, 0, {1600, 150}}}, {{Op::Up, 0, {1600, 150}}}},
     {"down:7", "up:7"},
     "Canvas/PedalA"},
    {"PressOnEmptySpaceClearsSelection",
     false,
     false,
     {{{Op::Down, 0, {1000, 540}}},
      {{Op::Up, 0, {1000, 540}}},
      {{Op::Down, 0, {960, 1000}}},
      {{Op::Up, 0, {960, 1000}}}},
     {"down:2", "up:2", "click:2"},
     ""},
    {"DownAndUpBetweenTwoFramesIsStillATap",
     false,
     false,
     {{{Op::Down, 0, {1000, 540}}, {Op::Up, 0, {1000, 540}}}, {}},
     {"down:2", "up:2", "click:2"},
     "Canvas/Front"},
    {"InjectedTapInOneFrame",
     false,
     true,
     {{{Op::Down, 5, {1000, 540}}, {Op::Up, 5, {1000, 540}}}},
     {"down:2", "up:2", "click:2"},
     "Canvas/Front"},
    {"InjectedHoldOnePedalTapTheOther",
     false,
     true,
     {{{Op::Down, 0, {300, 150}}},
      {{Op::Down, 1, {1600, 150}}, {Op::Up, 1, {1600, 150}}},
      {{Op::Up, 0, {300, 150}}}},
     {"down:7", "down:8", "up:8", "click:8", "up:7", "click:7"},
     "Canvas/PedalB"},
};

class EventRouting : public ::testing::TestWithParam<RoutingCase> {};

// Plays the row's script one frame per inner list, then compares the complete log, the selection
// and the number of pointers still down. The panel is switched before the first frame, so
// hit-testing sees the row's hierarchy from the first press.
TEST_P(EventRouting, DeliversToTheExpectedElements) {
    const RoutingCase& c = GetParam();
    RoutingScene s;
    s.panelObject->setActive(c.panelActive);
    s.frame();
    for (const FrameOps& ops : c.frames) {
        for (const Op& op : ops) {
            if (c.inject) {
                // The injected path takes the event system's own phases, so the op's kind is
                // translated here; the touch path has one call per kind instead.
                PointerPhase ph = op.kind == Op::Down   ? PointerPhase::Down
                                  : op.kind == Op::Move ? PointerPhase::Move
                                                        : PointerPhase::Up;
                s.ui.events().injectPointer(op.id, ph, op.p);
            } else if (op.kind == Op::Down) {
                s.input.touchDown(op.id, op.p);
            } else if (op.kind == Op::Move) {
                s.input.touchMove(op.id, op.p);
            } else {
                s.input.touchUp(op.id, op.p);
            }
        }
        s.frame();
    }
    // One more frame without new input, so that an event delivered late, or twice, would still
    // show up in the log.
    s.frame();
    EXPECT_EQ(s.takeLog(), c.expected);
    GameObject* sel = s.ui.events().selected();
    // No selection is compared as an empty path, which is how the table writes it.
    EXPECT_EQ(sel ? sel->path() : std::string(), c.selectedAfter);
    EXPECT_EQ(s.ui.events().pointersDown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, EventRouting, ::testing::ValuesIn(kCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Both buttons cover the same area, so only the canvas order can decide. The second half changes
// nothing but the sort order, from 5 to -1, and the same tap must move from High to Low; an order
// remembered from the first tap would fail here.
TEST(EventRoutingOrder, HigherSortOrderCanvasTakesThePointerWhateverTheSceneOrder) {
    UiFixture s;
    s.button("Low", {960, 540}, {300, 300}, 1);
    GameObject& top = s.w->createObject("Overlay");
    top.addComponent<Canvas>().sortOrder = 5;
    s.canvas->sortOrder = 0;
    // The overlay comes first in the scene, so scene order alone would put it below.
    top.setSiblingIndex(0);
    s.button("High", {960, 540}, {300, 300}, 2, &top);
    s.tap({960, 540});
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"down:2", "up:2", "click:2"}));

    top.getComponent<Canvas>()->sortOrder = -1;
    s.tap({960, 540});
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"down:1", "up:1", "click:1"}));
}

// Unturned, the bar covers x 760 to 1160 and y 490 to 590; turned by 90 degrees it covers x 910 to
// 1010 and y 340 to 740. The point (1110, 540) lies only in the first shape and (960, 690) only in
// the second, so the two taps tell them apart.
TEST(EventRoutingShape, RotatedElementIsHitByItsTurnedShape) {
    UiFixture s;
    GameObject& wheel = s.button("Wheel", {960, 540}, {400, 100}, 1).gameObject();
    wheel.transform().setLocalEulerAngles({0, 0, 90});  // now tall and thin
    s.tap({960 + 150, 540});                            // inside the unturned bar, outside the turned one
    EXPECT_TRUE(s.takeLog().empty());
    s.tap({960, 540 + 150});
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"down:1", "up:1", "click:1"}));
}

// Records what a PointerHandler on a graphic hears, as the steering wheel would.
class DragProbe : public Component, public PointerHandler {
    BP_COMPONENT(DragProbe)
  public:
    // Events are stored as copies, so each check sees the data as it was at delivery, not as later
    // frames left it.
    std::vector<PointerEventData> downs, drags, ups;
    void OnPointerDown(const PointerEventData& e) override { downs.push_back(e); }
    void OnDrag(const PointerEventData& e) override { drags.push_back(e); }
    void OnPointerUp(const PointerEventData& e) override { ups.push_back(e); }
};

// The press is at x 500. The move to 505 is 5 px away and gives no drag; the one to 520 is 20 px
// away and starts it. Its delta is still 15, because the move to 505 counts as the last position
// even though the handler never heard of it.
TEST(EventRoutingDrag, HandlerHearsPositionsDeltasAndPressPositionPastTheThreshold) {
    UiFixture s;
    GameObject& g = s.panel("WheelGraphic", {500, 500}, {300, 300});
    auto& probe = g.addComponent<DragProbe>();
    s.input.touchDown(3, {500, 500});
    s.frame();
    s.input.touchMove(3, {505, 500});  // under the 10 px threshold: no drag yet
    s.frame();
    s.input.touchMove(3, {520, 500});
    s.frame();
    s.input.touchMove(3, {900, 900});  // far outside: still this handler's pointer
    s.frame();
    s.input.touchUp(3, {900, 900});
    s.frame();

    ASSERT_EQ(probe.downs.size(), 1u);
    EXPECT_EQ(probe.downs[0].pointerId, 3);
    EXPECT_EQ(probe.downs[0].position, Vec2(500, 500));
    // Three moves but two drags. The size is asserted, not merely expected, because the lines
    // below index into the vector.
    ASSERT_EQ(probe.drags.size(), 2u);
    EXPECT_EQ(probe.drags[0].position, Vec2(520, 500));
    EXPECT_EQ(probe.drags[0].delta, Vec2(15, 0));  // since the last move, not since the press
    EXPECT_EQ(probe.drags[0].pressPosition, Vec2(500, 500));
    EXPECT_EQ(probe.drags[1].position, Vec2(900, 900));
    EXPECT_FALSE(probe.drags[1].hovered);  // nothing under it out there
    ASSERT_EQ(probe.ups.size(), 1u);
    EXPECT_EQ(probe.ups[0].position, Vec2(900, 900));
    EXPECT_TRUE(probe.ups[0].dragging);
}

// Holder spans 350 to 650 on both axes, so Label's centre at (150, 150) within it is screen point
// (500, 500). The tap therefore lands on Label, which has no handler of its own, and must be
// passed up to Holder.
TEST(EventRoutingDrag, ChildGraphicPassesThePointerToTheNearestHandlerAbove) {
    UiFixture s;
    GameObject& holder = s.panel("Holder", {500, 500}, {300, 300});
    auto& probe = holder.addComponent<DragProbe>();
    s.panel("Label", {150, 150}, {100, 100}, &holder);
    s.tap({500, 500});
    EXPECT_EQ(probe.downs.size(), 1u);

    // An EventTrigger forwards to a handler that lives elsewhere.
    GameObject& other = s.panel("Other", {1500, 500}, {200, 200});
    // Other is no relation of Holder, so the probe can hear this tap only through the trigger. Its
    // counts then go from one to two.
    other.addComponent<EventTrigger>().target = &probe;
    s.tap({1500, 500});
    EXPECT_EQ(probe.downs.size(), 2u);
    EXPECT_EQ(probe.ups.size(), 2u);
}

// Being interactable matters when a press begins, not when it ends: the pedal gets its up, or it
// would stay pressed for good, but no click follows.
TEST(EventRoutingHold, PedalLetGoEvenIfItBecameNonInteractableWhileHeld) {
    UiFixture s;
    Button& pedal = s.button("Pedal", {300, 150}, {200, 200}, 7);
    s.input.touchDown(0, {300, 150});
    s.frame();
    EXPECT_TRUE(pedal.isPressed());
    pedal.interactable = false;
    s.input.touchUp(0, {300, 150});
    s.frame();
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"down:7", "up:7"}));
    EXPECT_FALSE(pedal.isPressed());
}

// The button is inactive at the moment of release. It must miss the up, yet neither the button nor
// the event system may go on counting the pointer as down.
TEST(EventRoutingHold, HeldButtonSwitchedOffHearsNoUpAndForgetsThePress) {
    UiFixture s;
    Button& b = s.button("Pedal", {300, 150}, {200, 200}, 7);
    s.input.touchDown(0, {300, 150});
    s.frame();
    b.gameObject().setActive(false);
    s.input.touchUp(0, {300, 150});
    s.frame();
    // Switched on again before the log is read, so an up that had merely been postponed would be
    // caught.
    b.gameObject().setActive(true);
    s.frame();
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"down:7"}));
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(s.ui.events().pointersDown(), 0);
}

TEST(EventRoutingHold, SyntheticPinchFingersNeverReachTheUi) {
    UiFixture s;
    // Covers x 10 to 1910 and y 40 to 1040, with the touch at its centre, so a synthetic touch
    // that was not filtered out would certainly press it.
    s.button("Big", {960, 540}, {1900, 1000}, 1);
    GameObject& feeder = s.w->createObject("Feeder");
    (void)feeder;
    // Push synthetic touches straight into the frame the event system reads.
    struct PinchBackend : InputBackend {
        // Adds a fresh Began touch each time it is asked, which is why the backend stays
        // registered for one frame only.
        void contribute(InputState& f) override {
            Touch t;
            t.id = kPinchTouchIdA;
            t.phase = TouchPhase::Began;
            t.position = {960, 540};
            t.synthetic = true;
            f.touches.push_back(t);
        }
    } pinch;
    // Registered by address. `pinch` is a local destroyed before `s`, so it has to be removed
    // again before the test ends.
    s.inputSystem.addBackend(&pinch);
    s.frame();
    s.inputSystem.removeBackend(&pinch);
    EXPECT_TRUE(s.takeLog().empty());
    EXPECT_EQ(s.ui.events().pointersDown(), 0);
}

// Reads the event system during Update, as the package's tap click does.
class TapWatcher : public Component {
    BP_COMPONENT(TapWatcher)
  public:
    std::vector<std::string> seen;
    void Update() override {
        auto* es = world().service<EventSystem>();
        if (es && es->primaryPointerPressedThisFrame())
            seen.push_back(es->selected() ? es->selected()->name : "<none>");
    }
};

// Pointers must be routed before Update runs. If routing came later, the first entry would not be
// "Play", since nothing is selected before that press. The second tap also hits Play but uses
// pointer 2, so three taps leave two entries.
TEST(EventRoutingSelection, PrimaryPressAndSelectionAreVisibleInTheSameFramesUpdate) {
    UiFixture s;
    s.button("Play", {960, 540}, {300, 300}, 1);
    auto& watcher = s.w->createObject("Watcher").addComponent<TapWatcher>();
    s.tap({960, 540});     // primary pointer
    s.tap({960, 540}, 2);  // not the primary pointer: not reported
    s.tap({100, 1000});    // primary, on nothing
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Play", "<none>"}));
}

TEST(EventRoutingBindings, MissingTargetOrOperationIsLoggedAndTheRestStillRun) {
    UiFixture s;
    Button& b = s.button("B", {960, 540}, {300, 300}, 1);
    auto& doomed = s.w->createObject("Doomed").addComponent<UiRecorder>();
    // The dead target goes in front of the working binding and the unknown operation behind it.
    // Giving up at the first failure would lose "click:1".
    b.onClick.insert(b.onClick.begin(), UiBinding{&doomed, "Click", OpArg::ofInt(9)});
    b.onClick.push_back(UiBinding{s.recorder, "NoSuchOp", {}});
    s.w->destroy(doomed.gameObject());
    // A frame passes between destroying the target and the tap, so the binding is run when its
    // target has already gone.
    s.frame();
    // Empties the recent log, so the text searched below comes from this tap and not from the
    // set-up.
    Log::get().clearRecent();
    s.tap({960, 540});
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"down:1", "up:1", "click:1"}));
    std::string logText;
    for (auto& l : Log::get().peekRecent()) logText += l + "\n";
    EXPECT_NE(logText.find("Canvas/B"), std::string::npos) << logText;
    EXPECT_NE(logText.find("target of 'Click' is gone"), std::string::npos) << logText;
    EXPECT_NE(logText.find("no operation 'NoSuchOp'"), std::string::npos) << logText;
}

// A binding inside a template points at the template's own component. Instantiating must redirect
// it to the matching component of the copy, or every copy would drive the template.
TEST(EventRoutingBindings, TemplateCopyCallsItsOwnComponentNotTheTemplates) {
    UiFixture s;
    GameObject& tpl = s.w->createTemplate("Cell");
    tpl.addComponent<RectTransform>().place(Vec2(0.f), {960, 540}, {200, 200});
    tpl.addComponent<Image>();
    auto& rec = tpl.addComponent<UiRecorder>();
    rec.log = &s.log;
    tpl.addComponent<Button>().onClick.push_back({&rec, "Click", OpArg::ofInt(1)});

    GameObject& copy = s.w->instantiate(tpl, s.canvasObject);
    auto* copyButton = copy.getComponent<Button>();
    ASSERT_NE(copyButton, nullptr);
    ASSERT_EQ(copyButton->onClick.size(), 1u);
    // Compared by address because the log could not tell: the template's recorder writes to the
    // same log and would also leave "click:1".
    EXPECT_EQ(copyButton->onClick[0].target.get(), copy.getComponent<UiRecorder>());
    EXPECT_FALSE(copyButton->isPressed());
    s.tap({960, 540});
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"click:1"}));
}

}  // namespace
}  // namespace bp::test
