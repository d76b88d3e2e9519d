// A tutorial hint's ring: grows and fades around the control the hint names, and its
// arrow bobs towards it, so the eye finds the control at once.
#pragma once

#include "core/Component.h"
#include "core/Math.h"

namespace bp {

class HintPulse : public Component {
    BP_COMPONENT(HintPulse)

  public:
    float period = 1.1f;  // seconds per pulse
    float grow = 0.35f;   // the ring's extra size at the end of a pulse, as a fraction
    Vec2 bob{0.f, 0.f};   // canvas units the object moves at the height of a pulse
    bool fade = true;     // the ring fades as it grows; an arrow keeps its colour

    void Start() override;
    void OnEnable() override;
    void Update() override;

  private:
    Vec2 baseSize_{0.f};
    Vec2 basePos_{0.f};
    float baseAlpha_ = 1.f;
    float t_ = 0.f;
    bool captured_ = false;
    void capture();
};

}  // namespace bp
