// Lays out the active children (those with a RectTransform) in a grid of equal cells
// inside this object's rectangle. It sets the children's anchors (top-left), size and
// position on each layout pass; their pivots are kept.
#pragma once

#include <vector>

#include "core/Component.h"
#include "ui/UiTypes.h"

namespace bp {

class RectTransform;

class GridLayoutGroup : public Component {
    BP_COMPONENT(GridLayoutGroup)
  public:
    enum class Corner : uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis : uint8_t { Horizontal, Vertical };
    enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;  // canvas units
    };

    Vec2 cellSize{100.f, 100.f};  // canvas units
    Vec2 spacing{0.f, 0.f};       // canvas units between cells
    Padding padding;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;                // fill rows first
    Alignment childAlignment = Alignment::UpperLeft;  // where the block of cells sits when smaller
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    // With a fixed column count: the counts to choose from, best first. The first whose
    // row of cells fits the width is used (the last when none does), so a grid can go
    // from ten columns on a wide screen to five on an upright one and keep its cells.
    std::vector<int> columnChoices;

    // Lays out the children for a rectangle of `size` canvas units.
    void apply(Vec2 size) const;
    // Column and row of each of `count` children (after start corner and axis), and the
    // cell counts; exposed for tests and the layout pass.
    void cellCounts(Vec2 size, int count, int& columns, int& rows) const;
};

}  // namespace bp
