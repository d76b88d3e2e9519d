// The sandbox lot's bay: confetti when the bus drives in, so the effect can be tried by
// hand away from a level.
#pragma once

#include "core/Component.h"
#include "core/World.h"
#include "render/ConfettiEmitter.h"

namespace bp {

class SandboxBay : public Component {
    BP_COMPONENT(SandboxBay)
  public:
    Ref<ConfettiEmitter> confetti;
    void OnTriggerEnter(GameObject& other) override;
    void remapRefs(const CloneMap& map) override { map.apply(confetti); }
};

}  // namespace bp
