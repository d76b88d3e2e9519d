// What the frame keeps between frames: the per-hook lists, the live lists by type and
// the cached world transforms. Each must follow every change to the hierarchy exactly
// as a fresh walk would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "TestWorld.h"

namespace bp::test {
namespace {

using Log = std::vector<std::string>;

// Overrides only Update.
class UpdateOnly : public Component {
    BP_COMPONENT(UpdateOnly)
  public:
    // May stay null, in which case Update records nothing. Otherwise it points at the test's own
    // log, which must exist for as long as frames are run.
    Log* log = nullptr;
    std::string label;
    std::function<void()> onUpdate;
    void Update() override {
        if (log) log->push_back(label + ".Update");
        // Runs after the log entry, so a change made here comes after this component's own call
        // and before those of later components.
        if (onUpdate) onUpdate();
    }
};

// Overrides nothing per frame.
class Quiet : public Component {
    BP_COMPONENT(Quiet)
};

// A subclass that does not declare itself: its own override must still be called.
class UndeclaredLate : public UpdateOnly {
  public:
    const char* className() const override { return "UndeclaredLate"; }
    // Written by hand because the class has no BP_COMPONENT. Without it the inherited clone would
    // produce a plain UpdateOnly and lose the LateUpdate override.
    std::unique_ptr<Component> clone() const override { return std::make_unique<UndeclaredLate>(*this); }
    void LateUpdate() override {
        if (log) log->push_back(label + ".LateUpdate");
    }
};

UpdateOnly& updater(GameObject& o, Log& log, std::string label) {
    auto& u = o.addComponent<UpdateOnly>();
    u.log = &log;
    u.label = std::move(label);
    return u;
}

TEST(HookLists, OnlyOverriddenHooksAreCalled) {
    Quiet q;
    UpdateOnly u;
    UndeclaredLate l;
    EXPECT_EQ(q.hookMask(), 0u);
    EXPECT_EQ(u.hookMask(), unsigned(kHookUpdate));
    // An undeclared class cannot say which hooks it overrides, so it is entered for all of them.
    // Keeping UpdateOnly's mask would leave its LateUpdate uncalled.
    EXPECT_EQ(l.hookMask(), unsigned(kHookAll));

    TestWorld w;
    Log log;
    auto& o = w->createObject("O");
    auto& late = o.addComponent<UndeclaredLate>();
    late.log = &log;
    late.label = "L";
    w.frames(1);
    EXPECT_EQ(log, (Log{"L.Update", "L.LateUpdate"}));
}

// A pass walks the list it started with: switched off mid-pass is skipped, added
// mid-pass waits for the next pass.
TEST(HookLists, ChangesDuringAPassFollowTheSnapshotRules) {
    struct Case {
        const char* name;
        // Runs once from A's Update, when A has already been called in this pass and B has not.
        // firstFrame is the log of that same frame, secondFrame of the one after.
        std::function<void(TestWorld&, GameObject& a, GameObject& b, Log&)> change;
        Log firstFrame, secondFrame;
    };
    const Case cases[] = {
        {"later component disabled",
         [](TestWorld&, GameObject&, GameObject& b, Log&) {
             b.getComponent<UpdateOnly>()->setEnabled(false);
         },
         {"A.Update"},
         {"A.Update"}},
        {"later object deactivated",
         [](TestWorld&, GameObject&, GameObject& b, Log&) { b.setActive(false); },
         {"A.Update"},
         {"A.Update"}},
        {"later object destroyed",
         [](TestWorld& w, GameObject&, GameObject& b, Log&) { w->destroy(b); },
         {"A.Update"},
         {"A.Update"}},
        {"component added",
         [](TestWorld&, GameObject& a, GameObject&, Log& log) { updater(a, log, "C"); },
         {"A.Update", "B.Update"},
         {"A.Update", "C.Update", "B.Update"}},
        {"later object moved first",
         [](TestWorld&, GameObject&, GameObject& b, Log&) { b.setSiblingIndex(0); },
         {"A.Update", "B.Update"},
         {"B.Update", "A.Update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Log log;
        auto& a = w->createObject("A");
        auto& b = w->createObject("B");
        auto& ua = updater(a, log, "A");
        updater(b, log, "B");
        // A plain frame first, so the lists are already built when the change hits them; its
        // entries are then cleared.
        w.frames(1);
        log.clear();
        bool once = true;
        ua.onUpdate = [&] {
            // The change must happen in one frame only. Repeated in the second, it would add
            // another C, for instance, and secondFrame would no longer show the settled state.
            if (once) c.change(w, a, b, log);
            once = false;
        };
        w.frames(1);
        EXPECT_EQ(log, c.firstFrame);
        log.clear();
        w.frames(1);
        EXPECT_EQ(log, c.secondFrame);
    }
}

// Refs and getComponent take the exact type by its id; bases and undeclared subclasses
// still resolve through the class hierarchy, and a wrong type reads as empty.
TEST(TypeIds, RefsAndLookupsResolveExactTypesBasesAndSubclasses) {
    TestWorld w;
    auto& o = w->createObject("O");
    UpdateOnly& plain = o.addComponent<UpdateOnly>();
    UndeclaredLate& sub = w->createObject("S").addComponent<UndeclaredLate>();
    Quiet& quiet = o.addComponent<Quiet>();

    EXPECT_EQ(Ref<UpdateOnly>(&plain).get(), &plain);
    // A Ref to a base type accepts a subclass object, even one that never declared itself.
    EXPECT_EQ(Ref<UpdateOnly>(&sub).get(), &sub);
    EXPECT_EQ(Ref<Component>(&quiet).get(), &quiet);
    // The id belongs to a live object, but of the base type, so asking for the subclass gives null
    // rather than a wrongly typed pointer.
    EXPECT_EQ(Ref<UndeclaredLate>::fromId(plain.handleId()).get(), nullptr);
    EXPECT_EQ(Ref<Quiet>::fromId(plain.handleId()).get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(&o).get(), &o);

    EXPECT_EQ(o.getComponent<Quiet>(), &quiet);
    EXPECT_EQ(o.getComponent<UndeclaredLate>(), nullptr);
    EXPECT_EQ(sub.gameObject().getComponent<UpdateOnly>(), &sub);
}

std::vector<std::string> liveNames(const World& w) {
    std::vector<std::string> out;
    // Each component reports the name of its object, so the result shows which objects are listed
    // and in what order.
    for (Quiet* q : w.liveComponents<Quiet>()) out.push_back(q->name());
    return out;
}

TEST(LiveLists, FollowEveryChangeInHierarchyOrder) {
    TestWorld w;
    auto& a = w->createObject("A");
    auto& b = w->createObject("B");
    auto& a1 = w->createObject("A1", &a);
    a.addComponent<Quiet>();
    b.addComponent<Quiet>();
    auto& q1 = a1.addComponent<Quiet>();
    w->createObject("Plain").addComponent<UpdateOnly>();
    // The order is depth first, a parent before its children and a child before the next sibling,
    // not the order of creation or of adding: A1's component came last but is listed second. Plain
    // has no Quiet and is left out.
    EXPECT_EQ(liveNames(w.world), (std::vector<std::string>{"A", "A1", "B"}));

    q1.setEnabled(false);
    EXPECT_EQ(liveNames(w.world), (std::vector<std::string>{"A", "B"}));
    q1.setEnabled(true);
    // Takes out A and also A1, whose own component is still enabled, because a child of an
    // inactive object is not live.
    a.setActive(false);
    EXPECT_EQ(liveNames(w.world), (std::vector<std::string>{"B"}));
    a.setActive(true);
    // The component itself is untouched; only its place in the order changes, from after A to
    // after B.
    a1.setParent(&b);
    EXPECT_EQ(liveNames(w.world), (std::vector<std::string>{"A", "B", "A1"}));
    // B takes its subtree along, so A1 moves ahead of A too.
    b.setSiblingIndex(0);
    EXPECT_EQ(liveNames(w.world), (std::vector<std::string>{"B", "A1", "A"}));
    w->destroy(b);  // gone from the lists at once, freed at the end of the frame
    EXPECT_EQ(liveNames(w.world), (std::vector<std::string>{"A"}));
    w.frames(1);
    EXPECT_EQ(liveNames(w.world), (std::vector<std::string>{"A"}));
    // A1 has left A by now, so the copy brings exactly one Quiet. It is renamed so that the two
    // can be told apart in the list.
    GameObject& copy = w->instantiate(a);
    copy.name = "Copy";
    EXPECT_EQ(liveNames(w.world), (std::vector<std::string>{"A", "Copy"}));
}

TEST(LiveLists, StayValidWhileTheHierarchyChangesUnderThem) {
    TestWorld w;
    auto& a = w->createObject("A");
    a.addComponent<Quiet>();
    // Taken before the additions and held across them. It must keep its one entry and stay
    // readable while the world's own list grows; only a new query sees all 51.
    auto list = w->liveComponents<Quiet>();
    for (int i = 0; i < 50; ++i) w->createObject("N" + std::to_string(i)).addComponent<Quiet>();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ((*list.begin())->name(), "A");
    EXPECT_EQ(w->liveComponents<Quiet>().size(), 51u);
}

// The world matrix through the chain, computed afresh: what the cache must equal.
Mat4 freshWorld(const GameObject& o) {
    const Transform& t = o.transform();
    // Scale is applied first, then rotation, then translation. This uses only the local fields, so
    // no cached value can slip into the expected result.
    Mat4 local = glm::scale(glm::translate(Mat4(1.f), t.localPosition) * glm::mat4_cast(t.localRotation),
                            t.localScale);
    // Climbs to the root and multiplies each parent on the left; a root's local matrix is already
    // its world matrix.
    return o.parent() ? freshWorld(*o.parent()) * local : local;
}

TEST(TransformCache, FollowsEveryWayAPoseChanges) {
    struct Case {
        const char* name;
        std::function<void(GameObject& root, GameObject& mid, GameObject& leaf, GameObject& other)> change;
    };
    const Case cases[] = {
        {"root field written", [](auto& r, auto&, auto&, auto&) { r.transform().localPosition.x += 2.f; }},
        {"middle rotated",
         [](auto&, auto& m, auto&, auto&) {
             m.transform().localRotation = FromEuler({0.f, 30.f, 0.f});
         }},
        {"middle scaled",
         [](auto&, auto& m, auto&, auto&) { m.transform().localScale = Vec3(2.f, 1.f, 3.f); }},
        {"leaf set in world space",
         [](auto&, auto&, auto& l, auto&) {
             // Given in world space below a rotated parent, so the setter has to work back to a
             // local position. The expected matrix is then built from that local value.
             l.transform().setPosition({5.f, 6.f, 7.f});
         }},
        {"reparented keeping the world pose", [](auto&, auto&, auto& l, auto& o) { l.setParent(&o, true); }},
        {"reparented keeping the local pose", [](auto&, auto&, auto& l, auto& o) { l.setParent(&o, false); }},
        {"middle moved to the root", [](auto&, auto& m, auto&, auto&) { m.setParent(nullptr, false); }},
        {"new parent moved after the move",
         [](auto&, auto&, auto& l, auto& o) {
             l.setParent(&o, false);
             // Moves the parent only after the leaf has joined it, so the leaf must follow its new
             // chain. With its local offset of (0, 0, 3) kept, it ends at (0, -4, 3).
             o.transform().localPosition.y = -4.f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        auto& root = w->createObject("Root");
        auto& mid = w->createObject("Mid", &root);
        auto& leaf = w->createObject("Leaf", &mid);
        auto& other = w->createObject("Other");
        root.transform().localPosition = {1.f, 0.f, 0.f};
        mid.transform().localRotation = FromEuler({0.f, 90.f, 0.f});
        leaf.transform().localPosition = {0.f, 0.f, 3.f};
        other.transform().localPosition = {0.f, 10.f, 0.f};
        // Fill every cache first, so the change has something to invalidate.
        for (GameObject* o : {&root, &mid, &leaf, &other}) (void)o->transform().worldMatrix();
        c.change(root, mid, leaf, other);
        // All four are checked, not just the one changed: descendants must have been refreshed,
        // and unrelated objects must still be right.
        for (GameObject* o : {&root, &mid, &leaf, &other}) {
            SCOPED_TRACE(o->name);
            const Mat4 want = freshWorld(*o);
            const Mat4 got = o->transform().worldMatrix();
            // EXPECT_FLOAT_EQ allows only 4 ULPs, so even near-zero rounding residues have to
            // agree. Changing the order of multiplication in freshWorld could break this without
            // any stale cache.
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row) EXPECT_FLOAT_EQ(got[col][row], want[col][row]);
            // position() is checked separately from worldMatrix(), against the translation in
            // column 3, so the two cannot drift apart.
            const Vec3 p = o->transform().position();
            EXPECT_FLOAT_EQ(p.x, want[3].x);
            EXPECT_FLOAT_EQ(p.y, want[3].y);
            EXPECT_FLOAT_EQ(p.z, want[3].z);
        }
    }
}

}  // namespace
}  // namespace bp::test
