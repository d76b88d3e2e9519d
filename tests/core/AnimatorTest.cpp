// Animator parameters and the receivers that follow them.
#include <gtest/gtest.h>

#include "core/Animator.h"
#include "support/TestWorld.h"

namespace bp::test {
namespace {

class Barrier : public Component, public AnimatorReceiver {
    BP_COMPONENT(Barrier)
  public:
    std::vector<std::pair<std::string, bool>> heard;
    void OnAnimatorBool(Animator&, std::string_view name, bool value) override {
        // Stored as an owned string, because a string_view may not outlive the call.
        heard.emplace_back(name, value);
    }
};

TEST(Animator, ChangesReachReceiversOnTheSameObjectOnly) {
    TestWorld w;
    GameObject& gate = w->createObject("Gate");
    auto& anim = gate.addComponent<Animator>();
    auto& barrier = gate.addComponent<Barrier>();
    // Has the same receiver type but sits on another object, so it shows that delivery stays
    // within the Animator's own object.
    auto& elsewhere = w->createObject("Other").addComponent<Barrier>();

    EXPECT_FALSE(anim.GetBool("IsOpen")) << "unknown reads false";
    anim.SetBool("IsOpen", false);  // already reads false: no change
    anim.SetBool("IsOpen", true);
    anim.SetBool("IsOpen", true);  // same value again: no change
    anim.SetBool("IsOpen", false);
    EXPECT_FALSE(anim.GetBool("IsOpen"));
    using Heard = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(barrier.heard, (Heard{{"IsOpen", true}, {"IsOpen", false}}));
    EXPECT_TRUE(elsewhere.heard.empty());
    // Four SetBool calls, two changes. The count follows changes of value, so it matches what the
    // barrier heard.
    EXPECT_EQ(anim.changeCount(), 2);
}

class SelfRemoving : public Component, public AnimatorReceiver {
    BP_COMPONENT(SelfRemoving)
  public:
    // Switches the object off from inside the callback, while SetBool is still delivering the
    // change.
    void OnAnimatorBool(Animator&, std::string_view, bool) override { gameObject().setActive(false); }
};

TEST(Animator, AReceiverMaySwitchItsObjectOff) {
    TestWorld w;
    GameObject& gate = w->createObject("Gate");
    auto& anim = gate.addComponent<Animator>();
    gate.addComponent<SelfRemoving>();
    auto& barrier = gate.addComponent<Barrier>();
    anim.SetBool("IsOpen", true);
    EXPECT_FALSE(gate.activeSelf());
    // The barrier still hears the change exactly once although its object goes inactive during the
    // same SetBool. Delivery must therefore cope with a receiver that changes the object's state
    // and must not drop the others.
    EXPECT_EQ(barrier.heard.size(), 1u);
}

}  // namespace
}  // namespace bp::test
