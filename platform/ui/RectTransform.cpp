// Rectangles relative to the parent, and their corners on screen.
#include "ui/RectTransform.h"

#include <vector>

#include "core/GameObject.h"
#include "core/World.h"
#include "ui/Canvas.h"
#include "ui/UiLayout.h"
#include "ui/UiSystem.h"

namespace bp {

// Converts anchors, pivot, offset and size into rectangles and screen positions. localRect() and
// pivotInParent() work on one level from the parent's measurements, while screenFrame() composes
// the levels from the topmost canvas down to this object. The corner and screen-to-local queries
// build on screenFrame(), which walks the parent chain again on each call.
void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    pivot = pivotAt;
}

void RectTransform::stretch(float inset) {
    anchorMin = Vec2(0.f);
    anchorMax = Vec2(1.f);
    // The anchors span the parent, so the inset comes off both sides. In a parent 200 wide, inset
    // 10 gives width 180; with pivot x 0 the position is 10 and the edges lie at 10 and 190.
    sizeDelta = Vec2(-2.f * inset);
    // Keeps the inset equal on both sides whatever the pivot.
    anchoredPosition = inset * (Vec2(1.f) - 2.f * pivot);
}

void RectTransform::localRect(Vec2 parentSize, Vec2& min, Vec2& max) const {
    Vec2 size = sizeIn(parentSize);
    min = -size * pivot;
    max = size * (Vec2(1.f) - pivot);
}

Vec2 RectTransform::pivotInParent(Vec2 parentMin, Vec2 parentMax) const {
    // With separated anchors the pivot picks a point between them: anchors 0.2 and 0.6 with pivot
    // 0.5 give 0.4, which is -20 in a parent from -100 to 100, before the offset.
    Vec2 anchorAtPivot = anchorMin + (anchorMax - anchorMin) * pivot;
    return parentMin + anchorAtPivot * (parentMax - parentMin) + anchoredPosition;
}

bool RectTransform::screenFrame(Affine2& frame, Vec2& rectMin, Vec2& rectMax) const {
    // The layout pass treats the topmost canvas as the root and nested canvases as plain
    // objects; walk up the same way.
    std::vector<const GameObject*> chain;
    const GameObject* canvasObject = nullptr;
    size_t canvasDepth = 0;
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        chain.push_back(o);
        if (o->getComponent<Canvas>()) {
            // Overwritten at each canvas found on the way up, so the outermost one remains.
            canvasObject = o;
            canvasDepth = chain.size() - 1;
        }
    }
    if (!canvasObject) return false;
    const UiSystem* ui = world().service<UiSystem>();
    Vec2 screen = ui ? ui->screenSize() : Vec2(1920.f, 1080.f);
    UiLayout::canvasFrame(*canvasObject->getComponent<Canvas>(), screen, frame, rectMin, rectMax);
    // Runs from the canvas's direct child down to this object at index 0, each result serving as
    // the parent of the next step. If this object is itself the root canvas, the loop does not
    // run.
    for (size_t i = canvasDepth; i-- > 0;) {
        Affine2 f;
        Vec2 mn, mx;
        UiLayout::childFrame(*chain[i], frame, rectMin, rectMax, f, mn, mx);
        frame = f;
        rectMin = mn;
        rectMax = mx;
    }
    return true;
}

Quad RectTransform::worldCorners() const {
    Affine2 f;
    Vec2 mn, mx;
    Quad q;
    if (!screenFrame(f, mn, mx)) return q;
    q.c = {f.apply(mn), f.apply(Vec2(mn.x, mx.y)), f.apply(mx), f.apply(Vec2(mx.x, mn.y))};
    return q;
}

void RectTransform::getWorldCorners(Vec2 out[4]) const {
    Quad q = worldCorners();
    for (int i = 0; i < 4; ++i) out[i] = q.c[static_cast<size_t>(i)];
}

bool RectTransform::screenToLocal(Vec2 screen, Vec2& local) const {
    Affine2 f;
    Vec2 mn, mx;
    if (!screenFrame(f, mn, mx)) return false;
    local = f.inverse().apply(screen);
    return true;
}

}  // namespace bp
