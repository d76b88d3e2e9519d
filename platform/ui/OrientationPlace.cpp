// Switching an element between its landscape and portrait placements.
#include "ui/OrientationPlace.h"

#include <algorithm>

#include "core/GameObject.h"
#include "ui/GridLayoutGroup.h"
#include "ui/RectTransform.h"

namespace bp {

// Switches an element between two stored placements. on() finds or adds the component and seeds
// both placements through capture(); apply() then writes the one matching the screen shape into
// the rectangle, scale and grid. It starts from the stored placement on each call, so repeated
// shrinking does not add up, and direct edits to those rectangle fields are overwritten.
OrientationPlace::Place OrientationPlace::capture(const GameObject& o) {
    Place p;
    if (const auto* rt = o.getComponent<RectTransform>()) {
        p.anchorMin = rt->anchorMin;
        p.anchorMax = rt->anchorMax;
        p.pivot = rt->pivot;
        p.position = rt->anchoredPosition;
        p.size = rt->sizeDelta;
    }
    p.scale = o.transform().localScale.x;
    if (const auto* grid = o.getComponent<GridLayoutGroup>();
        grid && grid->constraint == GridLayoutGroup::Constraint::FixedColumnCount)
        p.columns = grid->constraintCount;
    return p;
}

OrientationPlace& OrientationPlace::on(GameObject& o) {
    auto* op = o.getComponent<OrientationPlace>();
    if (!op) op = &o.addComponent<OrientationPlace>();
    // Calling on() again for the same object recaptures both placements and discards earlier
    // portrait edits.
    op->landscape = op->portrait = capture(o);
    return *op;
}

void OrientationPlace::apply(bool portraitScreen, Vec2 parentSize) {
    const Place& p = portraitScreen ? portrait : landscape;
    GameObject& o = gameObject();
    float scale = p.scale;
    Vec2 position = p.position;
    if (p.rowWidth > 0.f) {
        const float room = parentSize.x - 2.f * std::max(fitMargin, 0.f);
        // With a parent 900 wide, margin 50 and a row of 1000, k is 800 / 1000 = 0.8, so an
        // element at x 300 moves to 240. The lower bound keeps the factor positive when no room is
        // left.
        const float k = std::clamp(room / p.rowWidth, 0.05f, 1.f);
        scale *= k;
        position *= k;
    }
    if (auto* rt = o.getComponent<RectTransform>()) {
        rt->anchorMin = p.anchorMin;
        rt->anchorMax = p.anchorMax;
        rt->pivot = p.pivot;
        rt->anchoredPosition = position;
        rt->sizeDelta = p.size;
        // Row members are skipped because k has already scaled them. The room is at least one
        // unit, so wide margins cannot produce a zero or negative scale.
        if (fitMargin >= 0.f && p.rowWidth <= 0.f) {
            const Vec2 size = rt->sizeIn(parentSize) * scale;
            const Vec2 room = glm::max(parentSize - Vec2(2.f * fitMargin), Vec2(1.f));
            if (size.x > 0.f && size.y > 0.f) scale *= std::min({1.f, room.x / size.x, room.y / size.y});
        }
    }
    Vec3& s = o.transform().localScale;
    s.x = s.y = scale;
    if (auto* grid = o.getComponent<GridLayoutGroup>(); grid && p.columns > 0) {
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = p.columns;
    }
}

}  // namespace bp
