// Slider value from pointer position, and its fill and handle.
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/World.h"

namespace bp {

// Maps a pointer's x to a value and the value to the fill and handle anchors. A press takes hold
// of the pointer, and drags count only while that hold lasts; both go through valueAtScreenPoint()
// to setValue().
float Slider::clampValue(float v) const {
    // std::clamp needs ordered bounds, so a slider with minValue above maxValue is sorted here.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    // Reversed limits work too: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    return span == 0.f ? 0.f : Clamp01((value() - minValue) / span);
}

void Slider::setValue(float v) {
    float nv = clampValue(v);
    if (nv == value()) {
        // value() is clamped on reading, so value_ may still hold a number outside the limits;
        // storing nv stops it resurfacing if the limits widen later.
        value_ = nv;
        return;
    }
    // Stored and shown before the bindings run, so a binding that reads the slider sees the new
    // value.
    value_ = nv;
    updateVisuals();
    invokeAll(onValueChanged, gameObject().path(), OpArg::ofFloat(nv));
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

float Slider::valueAtScreenPoint(Vec2 screen) const {
    const RectTransform* rt = gameObject().getComponent<RectTransform>();
    Affine2 f;
    Vec2 mn, mx;
    if (!rt || !rt->screenFrame(f, mn, mx) || mx.x <= mn.x) return value();
    Vec2 local = f.inverse().apply(screen);
    // At local x 50 in a rectangle from -100 to 100, t is 0.75; a range of 0 to 10 gives 7.5, or 8
    // with wholeNumbers.
    float t = Clamp01((local.x - mn.x) / (mx.x - mn.x));
    return clampValue(minValue + t * (maxValue - minValue));
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin = Vec2(0.f, 0.f);
        fill->anchorMax = Vec2(t, 1.f);
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin = Vec2(t, 0.f);
        handle->anchorMax = Vec2(t, 1.f);
    }
}

void Slider::OnPointerDown(const PointerEventData& e) {
    if (!interactable) return;
    hold(e.pointerId);
    setValue(valueAtScreenPoint(e.position));
}

void Slider::OnDrag(const PointerEventData& e) {
    if (!interactable || !holds(e.pointerId)) return;
    setValue(valueAtScreenPoint(e.position));
}

void Slider::OnPointerUp(const PointerEventData& e) {
    // Not gated on interactable, so a slider disabled during a drag still lets go of the pointer.
    release(e.pointerId);
}

void Slider::remapRefs(const CloneMap& map) {
    Selectable::remapRefs(map);
    map.apply(fillRect);
    map.apply(handleRect);
    remapBindings(onValueChanged, map);
}

}  // namespace bp
