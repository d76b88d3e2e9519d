// A close button's target: hides the panel it names (a hint card the player dismisses).
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/World.h"

namespace bp {

class PanelCloser : public Component {
    BP_COMPONENT(PanelCloser)
    BP_OPS(PanelCloser, BP_OP(PanelCloser, Close))
  public:
    Ref<GameObject> panel;

    void Close() {
        if (GameObject* p = panel.get()) p->setActive(false);
    }
    void remapRefs(const CloneMap& map) override { map.apply(panel); }
};

}  // namespace bp
