// The mode selection: classic, modern and challenge, the last two locked until 40 and
// 80 levels are listed as completed; choosing one opens that mode's level grid.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class Button;
}

class ModeSelection : public bp::Component {
    BP_COMPONENT(ModeSelection)
    BP_OPS(ModeSelection, BP_OP_INT(ModeSelection, ClickOnMode), BP_OP(ModeSelection, BackFromModeSelection))

  public:
    bp::Ref<bp::GameObject> player;
    // The buttons of the modes that start locked, in mode order; each one's first child
    // is its lock icon.
    std::vector<bp::Ref<bp::Button>> modeLock;

    // The locks, from the number of completed levels listed.
    void Start() override;
    void remapRefs(const bp::CloneMap& map) override;

    // 0 classic, 1 modern, anything else challenge.
    void ClickOnMode(int current);
    void BackFromModeSelection();
};
