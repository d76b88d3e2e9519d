// A horizontal slider: a value between minValue and maxValue, set by pressing or
// dragging along its rectangle (left edge = min, right edge = max). It drives its fill
// rectangle (stretched from the left to the value) and handle (placed at the value),
// and passes every change to its bindings as OpArg::ofFloat(value).
#pragma once

#include <vector>

#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/UiBinding.h"

namespace bp {

class Slider : public Selectable {
    BP_COMPONENT(Slider)
  public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    std::vector<UiBinding> onValueChanged;

    // Always inside [minValue, maxValue], even before the first set.
    float value() const { return clampValue(value_); }
    float normalizedValue() const;
    // Clamps (and rounds for wholeNumbers); runs the bindings when the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // The value a pointer at `screen` (pixels) selects: its x along the rectangle.
    float valueAtScreenPoint(Vec2 screen) const;
    // Places the fill and handle rectangles for the current value (the UI layout does this each pass).
    void updateVisuals();

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    bool useDragThreshold() const override { return false; }
    void remapRefs(const CloneMap& map) override;

  private:
    float clampValue(float v) const;
    float value_ = 0.f;
};

}  // namespace bp
