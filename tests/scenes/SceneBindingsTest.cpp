// Every button and slider binding in every registered scene, hidden panels included,
// names a live component and an operation that component has: a renamed operation or
// a target left out of a builder fails here instead of logging on the player's tap.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestHost.h"
#include "ui/Button.h"
#include "ui/Slider.h"

namespace bp::test {
namespace {

std::vector<std::string> brokenBindings(World& world) {
    std::vector<std::string> out;
    auto check = [&](const GameObject& o, const char* event, const std::vector<UiBinding>& bindings) {
        for (const UiBinding& b : bindings) {
            Component* target = b.target.get();
            const std::string where = o.path() + " " + event + " -> " + b.call();
            if (!target) {
                out.push_back(where + ": the target is gone");
                continue;
            }
            const auto ops = target->opNames();
            if (std::find(ops.begin(), ops.end(), b.op) == ops.end())
                out.push_back(where + ": no such operation");
        }
    };
    world.forEachObject(
        [&](GameObject& o) {
            for (Button* b : o.getComponents<Button>()) {
                check(o, "click", b->onClick);
                check(o, "down", b->onPointerDown);
                check(o, "up", b->onPointerUp);
            }
            for (Slider* s : o.getComponents<Slider>()) check(o, "valueChanged", s->onValueChanged);
        },
        /*includeInactive=*/true);
    return out;
}

TEST(SceneBindings, EveryBindingInEverySceneNamesAnOperationThatExists) {
    std::vector<std::string> names;
    {
        TestHost probe;
        scenes::registerGameScenes(probe.world);
        names = probe.world.sceneNames();
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TestHost h;
        ASSERT_TRUE(h.loadScene(name));
        h.frames(2);  // what Awake and Start add is bound too
        EXPECT_THAT(brokenBindings(h.world), ::testing::IsEmpty());
    }
}

TEST(SceneBindings, ABrokenBindingIsFound) {
    TestHost h;
    ASSERT_TRUE(h.loadScene("Sandbox"));
    h.frames(1);
    int buttons = 0;
    h.world.forEachObject(
        [&](GameObject& o) {
            Button* b = o.getComponent<Button>();
            if (!b) return;
            for (auto* list : {&b->onClick, &b->onPointerDown, &b->onPointerUp})
                if (!list->empty() && buttons++ == 0) (*list)[0].op = "NoSuchOperation";
        },
        true);
    ASSERT_GT(buttons, 0);
    const auto broken = brokenBindings(h.world);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_THAT(broken[0], ::testing::HasSubstr(".NoSuchOperation: no such operation"));
}

}  // namespace
}  // namespace bp::test
