// Turns its object about the world's vertical axis through a fixed point (the target's
// position at start), for `timer` seconds or forever: the slow showcase spin of a menu.
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/World.h"

namespace bp {

class RotateAround : public Component {
    BP_COMPONENT(RotateAround)
    BP_OPS(RotateAround, BP_OP(RotateAround, StopAnimation))
  public:
    Ref<GameObject> target;
    float timer = 0.f;  // seconds until the rotation stops, unless isloop
    int speed = 0;      // degrees per second
    bool isloop = false;

    void Start() override;
    void Update() override;
    void StopAnimation() { isAnimate = true; }
    bool stopped() const { return isAnimate; }
    void remapRefs(const CloneMap& map) override { map.apply(target); }

  private:
    bool isAnimate = false;
    Vec3 pos{0.f};
};

}  // namespace bp
