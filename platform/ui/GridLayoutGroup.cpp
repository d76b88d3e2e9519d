// Grid placement of a container's children.
#include "ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "core/GameObject.h"
#include "ui/RectTransform.h"

namespace bp {

// Arranges the active children in equal cells. apply() gathers the children that have a
// RectTransform, cellCounts() turns the rectangle and child count into column and row limits, and
// apply() trims those limits, aligns the resulting block inside the padding and writes each
// child's rectangle. Inactive children take no cell, so the ones after them move up.
void GridLayoutGroup::cellCounts(Vec2 size, int count, int& columns, int& rows) const {
    int cx = 1, cy = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cx = std::max(1, constraintCount);
        const float avail = size.x - padding.left - padding.right + 0.001f;
        // An empty list leaves constraintCount in force. With width 1000, cells of 100, gaps of 10
        // and choices {10, 5}, ten columns need 1090 and fail, while five need 540 and are taken.
        for (int c : columnChoices) {
            cx = std::max(1, c);
            if (float(cx) * cellSize.x + float(cx - 1) * spacing.x <= avail) break;
        }
        // Division rounded up, so a partly filled last row still counts: 7 children in 3 columns
        // give 9 / 3 = 3 rows.
        cy = std::max(1, (count + cx - 1) / cx);
    } else if (constraint == Constraint::FixedRowCount) {
        cy = std::max(1, constraintCount);
        cx = std::max(1, (count + cy - 1) / cy);
    } else {
        // As many as fit; the small epsilon keeps an exact fit from losing a cell to rounding.
        auto fit = [](float avail, float cell, float gap) {
            // n cells have only n - 1 gaps between them, so one gap is added to the space before
            // dividing: 320 units with cells of 100 and gaps of 10 give 330 / 110 = 3.
            return cell + gap <= 0.f ? INT_MAX
                                     : std::max(1, int(std::floor((avail + gap + 0.001f) / (cell + gap))));
        };
        cx = fit(size.x - padding.left - padding.right, cellSize.x, spacing.x);
        cy = fit(size.y - padding.top - padding.bottom, cellSize.y, spacing.y);
    }
    columns = cx;
    rows = cy;
}

void GridLayoutGroup::apply(Vec2 size) const {
    std::vector<RectTransform*> kids;
    const GameObject& self = gameObject();
    for (size_t i = 0; i < self.childCount(); ++i) {
        GameObject* ch = self.child(i);
        if (!ch->activeSelf()) continue;
        if (auto* rt = ch->getComponent<RectTransform>()) kids.push_back(rt);
    }
    int n = static_cast<int>(kids.size());
    if (n == 0) return;

    int cellsX, cellsY;
    cellCounts(size, n, cellsX, cellsY);
    int perMain, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMain = cellsX;
        actualX = std::clamp(cellsX, 1, n);
        // Trims the block to what the children can fill, so alignment ignores empty rows: 5
        // children under a limit of 4 by 3 make a block of 4 by 2.
        actualY = std::clamp(cellsY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, (n + perMain - 1) / perMain);
    }

    Vec2 required(actualX * cellSize.x + (actualX - 1) * spacing.x,
                  actualY * cellSize.y + (actualY - 1) * spacing.y);
    Vec2 align = alignmentFactors(childAlignment);  // y measured upwards; the grid runs downwards
    // The surplus is negative when the block and padding exceed the rectangle; an alignment factor
    // of 0.5 then makes the block overhang both ends by the same amount.
    float surplusX = size.x - (required.x + padding.left + padding.right);
    float surplusY = size.y - (required.y + padding.top + padding.bottom);
    float startX = padding.left + surplusX * align.x;
    float startY = padding.top + surplusY * (1.f - align.y);

    bool flipX = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool flipY = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors within the block, so an incomplete row starts at the chosen corner: in 4 columns
        // from the right, the fifth child goes from column 0 to column 3.
        if (flipX) px = actualX - 1 - px;
        if (flipY) py = actualY - 1 - py;
        float x = startX + (cellSize.x + spacing.x) * px;  // from the left edge
        float y = startY + (cellSize.y + spacing.y) * py;  // from the top edge, downwards
        RectTransform& rt = *kids[static_cast<size_t>(i)];
        rt.anchorMin = rt.anchorMax = Vec2(0.f, 1.f);
        rt.sizeDelta = cellSize;
        // The position is that of the pivot, measured from the parent's top-left corner with y up.
        // A 100-unit cell at x 110, y 0 with a centred pivot gets (160, -50).
        rt.anchoredPosition = Vec2(x + cellSize.x * rt.pivot.x, -y - cellSize.y * (1.f - rt.pivot.y));
    }
}

}  // namespace bp
