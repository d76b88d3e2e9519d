// A hint panel of the gameplay HUD that stays out of the way once the player has gone on
// from a completed level.
#pragma once

#include "core/Component.h"

namespace bp {

class TutorialPanel : public Component {
    BP_COMPONENT(TutorialPanel)

  public:
    void Start() override;
};

}  // namespace bp
