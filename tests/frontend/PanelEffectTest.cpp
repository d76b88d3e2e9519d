// Panel transitions: real-time waits that finish while the game is paused, calls that
// neither cancel nor queue behind each other, and a panel that went away meanwhile.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "core/GameObject.h"
#include "game/frontend/ClickEffect.h"

using namespace bp;

namespace {

// Counts how often its object is switched on.
class Count : public Component {
    BP_COMPONENT(Count)
  public:
    // Must point at a counter before the object is first enabled, because OnEnable writes through
    // it unchecked. The test assigns it inside the BuildScope that adds the component.
    int* n = nullptr;
    void OnEnable() override { ++*n; }
};

struct EffectWorld {
    test::TestWorld w;
    ClickEffect* fx;
    GameObject *upDown, *leftRight, *panel;
    int leftRightStarts = 0;

    explicit EffectWorld(float timeScale) {
        // With 10 ms frames, a frame count reads directly as hundredths of a second: 22 frames are
        // 0.22 s. A timeScale of 0 stands for the paused game.
        w.frameDelta = 0.01f;
        w->time().timeScale = timeScale;
        World::BuildScope scope(w.world);
        fx = &w->createObject("Effects").addComponent<ClickEffect>();
        upDown = &w->createObject("UpDown");
        leftRight = &w->createObject("LeftRight");
        panel = &w->createObject("Panel");
        upDown->setActive(false);
        fx->UpDownPanel = upDown;
        fx->LeftRightPanel = leftRight;
    }
};

}  // namespace

TEST(ClickEffect, OpeningAVisiblePanelRefreshesTheSweepAndKeepsThePanel) {
    for (float scale : {1.f, 0.f}) {
        EffectWorld e(scale);
        {
            World::BuildScope scope(e.w.world);
            e.leftRight->addComponent<Count>().n = &e.leftRightStarts;
        }
        e.w.frames(1);
        // Sampled after the first frame, so the enabling at start-up is not counted as a refresh.
        const int before = e.leftRightStarts;
        e.fx->ChangePanel(e.panel);
        e.w.frames(18);  // 0.18 s
        EXPECT_EQ(e.leftRightStarts, before) << "scale " << scale;
        e.w.frames(4);
        EXPECT_EQ(e.leftRightStarts, before + 1) << "switched off and on again, scale " << scale;
        EXPECT_TRUE(e.panel->activeSelf());
        EXPECT_TRUE(e.leftRight->activeSelf()) << "left on afterwards";
    }
}

TEST(ClickEffect, CloseThenOpenRunsBothSequencesOnRealTime) {
    for (float scale : {1.f, 0.f}) {
        EffectWorld e(scale);
        e.panel->setActive(false);
        // Both calls start at time zero and overlap. The panel opens at 0.2 s and is closed again
        // at 0.35 s, so the earlier call has the last word; the checks at 0.22, 0.32 and 0.38 s
        // fall around those moments.
        e.fx->ClosePanel(e.panel);
        e.fx->ChangePanel(e.panel);
        EXPECT_TRUE(e.upDown->activeSelf()) << "the closing sweep shows at once";
        e.w.frames(22);  // 0.22 s
        EXPECT_TRUE(e.panel->activeSelf()) << "opened after 200 ms, scale " << scale;
        e.w.frames(10);  // 0.32 s
        EXPECT_TRUE(e.panel->activeSelf());
        e.w.frames(6);  // 0.38 s
        EXPECT_FALSE(e.panel->activeSelf()) << "closed after 350 ms, scale " << scale;
        EXPECT_FALSE(e.upDown->activeSelf());
    }
}

TEST(ClickEffect, APanelDestroyedDuringTheWaitEndsOnlyThatSequence) {
    EffectWorld e(1.f);
    GameObject& other = e.w->createObject("Other");
    other.setActive(false);
    e.fx->ChangePanel(e.panel);
    e.fx->ChangePanel(&other);
    // Both waits are pending at this point. The other panel began switched off, so finding it on
    // after 0.25 s proves that its own sequence ran to the end.
    e.w->destroy(*e.panel);
    e.w.frames(25);
    EXPECT_TRUE(other.activeSelf());
}
