// Marks a level object with what the level controller copies from it at level start:
// whether the bus starts in reverse.
#pragma once

#include "core/Component.h"

namespace levels {

class LevelDescription : public bp::Component {
    BP_COMPONENT(LevelDescription)

  public:
    bool isreveseCheck = false;  // the level starts with the bus in reverse
};

}  // namespace levels
