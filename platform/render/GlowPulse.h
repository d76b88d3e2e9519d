// Makes the glowing meshes on its object breathe: every MeshRenderer there with an
// emissive colour has its emissive strength swung between `low` and `high` over
// `period` seconds of real time (so a paused game's target still shimmers).
#pragma once

#include "core/Component.h"

namespace bp {

class GlowPulse : public Component {
    BP_COMPONENT(GlowPulse)
  public:
    float period = 1.6f;  // seconds, > 0
    float low = 0.55f;    // emissive strength at the dimmest, >= 0
    float high = 1.3f;    // at the brightest

    // The strength at `seconds` of real time.
    float strengthAt(double seconds) const;
    void Update() override;
};

}  // namespace bp
