// The layout rectangle of a UI object, relative to its parent's rectangle: anchors
// (fractions of the parent), pivot (fraction of itself), position of the pivot from the
// anchors, and size beyond the anchors' span, all in canvas units. The object's own
// Transform adds rotation about z (localRotation) and scale (localScale x, y) around
// the pivot, so turning a wheel graphic is `transform().setLocalEulerAngles({0, 0, -a})`.
// An object under a canvas without a RectTransform fills its parent.
#pragma once

#include "core/Component.h"
#include "ui/UiTypes.h"

namespace bp {

class RectTransform : public Component {
    BP_COMPONENT(RectTransform)
  public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0.f};
    Vec2 sizeDelta{100.f};

    // Helpers for the common set-ups.
    void setAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
    // Fixed size at one anchor point of the parent.
    void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = Vec2(0.5f));
    // Fills the parent, inset by `inset` on every side (negative grows).
    void stretch(float inset = 0.f);

    // Size of the rectangle in canvas units given the parent's size.
    Vec2 sizeIn(Vec2 parentSize) const { return (anchorMax - anchorMin) * parentSize + sizeDelta; }
    // The rectangle in its own frame (pivot at the origin), canvas units.
    void localRect(Vec2 parentSize, Vec2& min, Vec2& max) const;
    // Where this pivot sits in the parent's frame, given the parent's rectangle.
    Vec2 pivotInParent(Vec2 parentMin, Vec2 parentMax) const;

    // Corners in screen pixels (bottom-left, top-left, top-right, bottom-right), from
    // the current fields up the parent chain. Zero when not under an active canvas.
    Quad worldCorners() const;
    void getWorldCorners(Vec2 out[4]) const;
    // Screen frame of this rectangle (pivot at the origin), and its local rectangle.
    bool screenFrame(Affine2& frame, Vec2& rectMin, Vec2& rectMax) const;
    // A screen point in this rectangle's frame (canvas units, pivot at the origin).
    bool screenToLocal(Vec2 screen, Vec2& local) const;
};

}  // namespace bp
