// The bar of the parking-fill panel: its width follows the panel's clip from empty to full.
#pragma once

#include "core/Animation.h"
#include "core/Component.h"
#include "core/World.h"
#include "ui/RectTransform.h"

namespace bp {

class ParkingFillBar : public Component {
    BP_COMPONENT(ParkingFillBar)
  public:
    Ref<Animation> clip;
    Ref<RectTransform> bar;  // stretched over its parent; anchorMax.x follows the clip

    void Update() override {
        Animation* a = clip.get();
        RectTransform* r = bar.get();
        if (a && r) r->anchorMax.x = a->normalizedTime();
    }
    void remapRefs(const CloneMap& map) override {
        map.apply(clip);
        map.apply(bar);
    }
};

}  // namespace bp
