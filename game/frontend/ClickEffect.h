// Panel changes with a short transition: a sideways sweep while a panel opens, a
// top-to-bottom one while a panel closes. The waits run on real time, so the
// transitions finish while the game is paused; each call is its own sequence, none
// cancels another.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Routine.h"

class ClickEffect : public bp::Component {
    BP_COMPONENT(ClickEffect)
    BP_OPS(ClickEffect, BP_OP_OBJECT(ClickEffect, ChangePanel), BP_OP_OBJECT(ClickEffect, ClosePanel))

  public:
    static constexpr float kOpenDelay = 0.2f;    // real seconds before the panel opens
    static constexpr float kCloseDelay = 0.35f;  // real seconds the closing sweep shows

    bp::Ref<bp::GameObject> UpDownPanel;     // shown while a panel closes
    bp::Ref<bp::GameObject> LeftRightPanel;  // refreshed when a panel opens
    bp::Ref<bp::GameObject> CanvasPanel;     // held with the other two; the calls use their argument

    void remapRefs(const bp::CloneMap& map) override;

    // Both return at once; the rest runs after the wait.
    void ChangePanel(bp::GameObject* panel);
    void ClosePanel(bp::GameObject* panel);

  private:
    bp::Routine changeRoutine(bp::Ref<bp::GameObject> panel);
    bp::Routine closeRoutine(bp::Ref<bp::GameObject> panel);
};
