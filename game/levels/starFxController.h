// The star reveal of the level-complete screen: `ea` stars appear one after another,
// `delay` seconds apart, from when the object first becomes active; the down-arrow key
// plays it again. The level controller sets `ea` from the attempt before showing it.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/World.h"

namespace bp {

class starFxController : public Component {
    BP_COMPONENT(starFxController)
    BP_OPS(starFxController, BP_OP(starFxController, Reset))
  public:
    std::vector<Ref<GameObject>> starFX;
    int ea = 0;  // stars to reveal, 0..starFX.size()
    int currentEa = 0;
    float delay = 0.5f;
    float currentDelay = 0.f;
    bool isEnd = false;

    static inline Ref<starFxController> myStarFxController;

    void Awake() override;
    void Start() override;
    void Update() override;
    void remapRefs(const CloneMap& map) override {
        for (auto& s : starFX) map.apply(s);
    }
    void Reset();

    // `ea` kept within the stars there are.
    int validEa() const;
};

}  // namespace bp
