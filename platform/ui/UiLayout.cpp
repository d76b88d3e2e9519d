// The layout pass: canvases in sort order, each walked depth-first.
#include "ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/World.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/GridLayoutGroup.h"
#include "ui/Image.h"
#include "ui/OrientationPlace.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace bp {

namespace {

// Raw pointers, kept only for the length of one build().
struct CanvasRoot {
    Canvas* canvas;
    GameObject* object;
};

// The outermost enabled canvases on active objects, in hierarchy order; a canvas below
// another is laid out as part of it. The world keeps the canvas list between changes.
void collectCanvases(const World& world, std::vector<CanvasRoot>& out) {
    // The nesting test searches only the roots found so far, so it relies on the list giving an
    // ancestor before its descendants.
    for (Canvas* c : world.liveComponents<Canvas>()) {
        GameObject& o = c->gameObject();
        bool nested = false;
        for (GameObject* p = o.parent(); p && !nested; p = p->parent())
            for (const CanvasRoot& r : out)
                if (r.object == p) {
                    // The break leaves only the inner loop; the flag ends the climb through the
                    // parents.
                    nested = true;
                    break;
                }
        // Two canvases on one object would lay out its subtree twice. They come one after the
        // other in the list, so comparing with the last root is enough to keep just the first.
        if (!nested && (out.empty() || out.back().object != &o)) out.push_back({c, &o});
    }
}

// Each corner is transformed on its own, so a rotated element keeps its true outline instead of a
// bounding box. The order is bottom-left, top-left, top-right, bottom-right.
Quad quadOf(const Affine2& f, Vec2 mn, Vec2 mx) {
    Quad q;
    q.c = {f.apply(mn), f.apply(Vec2(mn.x, mx.y)), f.apply(mx), f.apply(Vec2(mx.x, mn.y))};
    return q;
}

// Whether the object may carry a layout driver: most carry only a rectangle, graphics
// and a button, which an exact type check rules out far cheaper than failed casts.
bool mayDriveLayout(const GameObject& o) {
    // A true result only means the slower lookups are worth doing, so an unknown or derived type
    // costs time but not correctness. A type that drives layout must not join this list, or its
    // driver would never run.
    for (const auto& c : o.components()) {
        const std::type_info& t = typeid(*c);
        if (t != typeid(RectTransform) && t != typeid(Image) && t != typeid(Text) && t != typeid(Button))
            return true;
    }
    return false;
}

void visit(GameObject& o, Canvas& canvas, float scale, bool portrait, const Affine2& frame, Vec2 mn, Vec2 mx,
           UiFrame& out) {
    // Layout drivers first, so the children below read what they set.
    if (mayDriveLayout(o)) {
        if (auto* grid = o.getComponent<GridLayoutGroup>(); grid && grid->enabled()) grid->apply(mx - mn);
        if (auto* slider = o.getComponent<Slider>(); slider && slider->enabled()) slider->updateVisuals();
    }

    // A parent is listed before its children, which makes the list the draw order: children paint
    // over their parent.
    out.elements.push_back({&o, &canvas, frame, mn, mx, quadOf(frame, mn, mx), scale});
    for (size_t i = 0; i < o.childCount(); ++i) {
        GameObject* ch = o.child(i);
        // Skipping an inactive child drops its whole subtree, so checking the object's own flag is
        // enough below an active root.
        if (!ch->activeSelf()) continue;
        // The orientation switch changes the child's own rectangle, so it runs from the parent,
        // which knows the size available, and before childFrame reads that rectangle.
        if (mayDriveLayout(*ch))
            if (auto* place = ch->getComponent<OrientationPlace>(); place && place->enabled())
                place->apply(portrait, mx - mn);
        Affine2 f;
        Vec2 cmn, cmx;
        UiLayout::childFrame(*ch, frame, mn, mx, f, cmn, cmx);
        visit(*ch, canvas, scale, portrait, f, cmn, cmx, out);
    }
}

}  // namespace

// The rectangle is in canvas units and the frame scales it back to pixels: a 1920 by 1080 screen
// at factor 0.5 gives a rectangle of 3840 by 2160.
void UiLayout::canvasFrame(const Canvas& canvas, Vec2 screen, Affine2& frame, Vec2& rectMin, Vec2& rectMax) {
    float s = canvas.scaleFactor(screen);
    frame = Affine2::scaling(Vec2(s));
    rectMin = Vec2(0.f);
    rectMax = screen / s;
}

void UiLayout::childFrame(const GameObject& child, const Affine2& parentFrame, Vec2 parentMin, Vec2 parentMax,
                          Affine2& frame, Vec2& rectMin, Vec2& rectMax) {
    const RectTransform* rt = child.getComponent<RectTransform>();
    // A plain object without a rectangle is transparent to layout: its children are placed as if
    // they sat directly in its parent.
    if (!rt) {
        frame = parentFrame;
        rectMin = parentMin;
        rectMax = parentMax;
        return;
    }
    Vec2 pivotPos = rt->pivotInParent(parentMin, parentMax);
    rt->localRect(parentMax - parentMin, rectMin, rectMax);
    const Transform& t = child.transform();
    // Only the turn within the screen plane counts, measured from where the local x axis points.
    // Near-zero angles and unit scales skip their matrix product, the usual case for UI objects.
    Vec3 xAxis = t.localRotation * Vec3(1.f, 0.f, 0.f);
    float degrees = std::atan2(xAxis.y, xAxis.x) * kRad2Deg;
    // The rightmost factor acts first: scale, then rotation, then the move to the pivot. As the
    // frame's origin is the pivot, the element grows and turns about it.
    Affine2 local = Affine2::translation(pivotPos);
    if (std::fabs(degrees) > 1e-4f) local = local * Affine2::rotation(degrees);
    if (t.localScale.x != 1.f || t.localScale.y != 1.f)
        local = local * Affine2::scaling(Vec2(t.localScale.x, t.localScale.y));
    frame = parentFrame * local;
}

void UiLayout::build(const World& world, Vec2 screen, UiFrame& out) {
    out.clear();
    out.screen = screen;
    std::vector<CanvasRoot> roots;
    collectCanvases(world, roots);
    // Stable, so canvases with equal sortOrder keep hierarchy order and the later one is drawn on
    // top.
    std::stable_sort(roots.begin(), roots.end(), [](const CanvasRoot& a, const CanvasRoot& b) {
        return a.canvas->sortOrder < b.canvas->sortOrder;
    });
    for (const CanvasRoot& r : roots) {
        Affine2 f;
        Vec2 mn, mx;
        canvasFrame(*r.canvas, screen, f, mn, mx);
        visit(*r.object, *r.canvas, r.canvas->scaleFactor(screen), isPortrait(screen), f, mn, mx, out);
    }
}

}  // namespace bp
