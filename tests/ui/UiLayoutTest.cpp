// Layout: canvas scaling to the window, rectangle corners from anchors and pivots, grids.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/GridLayoutGroup.h"
#include "ui/OrientationPlace.h"

namespace bp::test {
namespace {

void expectNear(Vec2 a, Vec2 b, float tol = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// ---- canvas scaling

struct ScreenCase {
    Vec2 screen;
    float scale;  // at the default 0.5 width/height match
    friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.screen.x << "x" << c.screen.y; }
};

class CanvasScaling : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CanvasScaling, ReferenceLayoutFollowsTheWindow) {
    const ScreenCase& c = GetParam();
    UiFixture s(c.screen);
    EXPECT_NEAR(s.canvas->scaleFactor(c.screen), c.scale, 1e-4f);

    // A corner badge, a centred dialog and a full-screen backdrop.
    GameObject& badge = s.w->createObject("Badge", s.canvasObject);
    badge.addComponent<RectTransform>().place({1.f, 1.f}, {-20.f, -20.f}, {200.f, 100.f}, {1.f, 1.f});
    GameObject& dialog = s.panel("Dialog", Vec2(0.f), {800.f, 400.f});
    dialog.getComponent<RectTransform>()->setAnchors(Vec2(0.5f), Vec2(0.5f));
    GameObject& back = s.w->createObject("Back", s.canvasObject);
    back.addComponent<RectTransform>().stretch();

    Quad q = badge.getComponent<RectTransform>()->worldCorners();
    expectNear(q.c[2], c.screen - Vec2(20.f) * c.scale);
    expectNear(q.c[2] - q.c[0], Vec2(200.f, 100.f) * c.scale);
    Quad d = dialog.getComponent<RectTransform>()->worldCorners();
    expectNear(d.center(), c.screen * 0.5f);
    expectNear(d.c[2] - d.c[0], Vec2(800.f, 400.f) * c.scale);
    Quad b = back.getComponent<RectTransform>()->worldCorners();
    expectNear(b.c[0], Vec2(0.f));
    expectNear(b.c[2], c.screen);
}

INSTANTIATE_TEST_SUITE_P(Windows, CanvasScaling,
                         ::testing::Values(ScreenCase{{1920.f, 1080.f}, 1.f},
                                           ScreenCase{{1280.f, 720.f}, 2.f / 3.f},
                                           ScreenCase{{2560.f, 1440.f}, 4.f / 3.f},
                                           // A tall phone: width and height blended in log space.
                                           ScreenCase{{2340.f, 1080.f}, 1.10397f}));

TEST(CanvasScaling, MatchChoosesWidthHeightOrTheBlend) {
    Vec2 ref(1920.f, 1080.f), phone(2340.f, 1080.f);
    EXPECT_NEAR(Canvas::scaleFactor(phone, ref, 0.f), 2340.f / 1920.f, 1e-5f);
    EXPECT_NEAR(Canvas::scaleFactor(phone, ref, 1.f), 1.f, 1e-5f);
    // Twice as wide and half as tall stays at 1 for an even blend.
    EXPECT_NEAR(Canvas::scaleFactor({3840.f, 540.f}, ref, 0.5f), 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(Canvas::scaleFactor({0.f, 0.f}, ref, 0.5f), 1.f);  // minimised window
}

// ---- rectangle corners

struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    float rotation;  // degrees about z
    Vec2 scale;
    std::array<Vec2, 4> corners;  // bottom-left, top-left, top-right, bottom-right
    friend void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }
};

// All inside a parent spanning (400, 300)-(1200, 900) on a 1920x1080 screen.
const std::vector<RectCase> kRects = {
    {"CentredFixedSize",
     Vec2(0.5f),
     Vec2(0.5f),
     Vec2(0.5f),
     Vec2(0.f),
     {100, 50},
     0.f,
     Vec2(1.f),
     {{{750, 575}, {750, 625}, {850, 625}, {850, 575}}}},
    {"TopRightCornerInset",
     Vec2(1.f),
     Vec2(1.f),
     Vec2(1.f),
     {-10, -10},
     {100, 50},
     0.f,
     Vec2(1.f),
     {{{1090, 840}, {1090, 890}, {1190, 890}, {1190, 840}}}},
    {"BottomLeftOffset",
     Vec2(0.f),
     Vec2(0.f),
     Vec2(0.f),
     {10, 20},
     {100, 50},
     0.f,
     Vec2(1.f),
     {{{410, 320}, {410, 370}, {510, 370}, {510, 320}}}},
    {"StretchedWithInset",
     Vec2(0.f),
     Vec2(1.f),
     Vec2(0.5f),
     Vec2(0.f),
     {-40, -40},
     0.f,
     Vec2(1.f),
     {{{420, 320}, {420, 880}, {1180, 880}, {1180, 320}}}},
    {"TopBarStretchedAcross",
     {0.f, 1.f},
     Vec2(1.f),
     {0.5f, 1.f},
     Vec2(0.f),
     {0, 80},
     0.f,
     Vec2(1.f),
     {{{400, 820}, {400, 900}, {1200, 900}, {1200, 820}}}},
    {"PivotTopLeftAtTheCentre",
     Vec2(0.5f),
     Vec2(0.5f),
     {0.f, 1.f},
     Vec2(0.f),
     {100, 50},
     0.f,
     Vec2(1.f),
     {{{800, 550}, {800, 600}, {900, 600}, {900, 550}}}},
    {"PartialAnchorsAddSize",
     {0.25f, 0.f},
     {0.75f, 0.5f},
     Vec2(0.5f),
     {0, 10},
     {20, 0},
     0.f,
     Vec2(1.f),
     {{{590, 310}, {590, 610}, {1010, 610}, {1010, 310}}}},
    // Turned a quarter counter-clockwise about its centre: bottom-left ends up bottom-right.
    {"QuarterTurnAboutThePivot",
     Vec2(0.5f),
     Vec2(0.5f),
     Vec2(0.5f),
     Vec2(0.f),
     {100, 50},
     90.f,
     Vec2(1.f),
     {{{825, 550}, {775, 550}, {775, 650}, {825, 650}}}},
    {"ScaledAboutACornerPivot",
     Vec2(0.f),
     Vec2(0.f),
     Vec2(0.f),
     Vec2(0.f),
     {100, 50},
     0.f,
     {2.f, 0.5f},
     {{{400, 300}, {400, 325}, {600, 325}, {600, 300}}}},
};

class RectCorners : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectCorners, FromAnchorsPivotAndSize) {
    const RectCase& c = GetParam();
    UiFixture s;
    GameObject& parent = s.panel("Parent", Vec2(0.f), {800.f, 600.f});
    parent.getComponent<RectTransform>()->place(Vec2(0.f), {400.f, 300.f}, {800.f, 600.f}, Vec2(0.f));
    GameObject& child = s.w->createObject("Child", &parent);
    RectTransform& rt = child.addComponent<RectTransform>();
    rt.setAnchors(c.anchorMin, c.anchorMax);
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    child.transform().setLocalEulerAngles({0.f, 0.f, c.rotation});
    child.transform().localScale = Vec3(c.scale, 1.f);

    Vec2 corners[4];
    rt.getWorldCorners(corners);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectNear(corners[i], c.corners[size_t(i)], 0.02f);
    }
    // The layout pass that hit-tests and draws agrees with the on-demand corners.
    for (const UiElement& e : s.ui.layoutNow().elements)
        if (e.object == &child)
            for (int i = 0; i < 4; ++i) expectNear(e.quad.c[size_t(i)], c.corners[size_t(i)], 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Table, RectCorners, ::testing::ValuesIn(kRects),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(RectCorners, OutsideACanvasThereAreNone) {
    UiFixture s;
    GameObject& loose = s.w->createObject("Loose");
    RectTransform& rt = loose.addComponent<RectTransform>();
    Quad q = rt.worldCorners();
    for (Vec2 v : q.c) EXPECT_EQ(v, Vec2(0.f));
    Vec2 local;
    EXPECT_FALSE(rt.screenToLocal({10.f, 10.f}, local));
}

TEST(RectCorners, ScreenPointToLocalFollowsTurnAndScale) {
    UiFixture s({1280.f, 720.f});  // canvas scale 2/3
    GameObject& o = s.panel("Wheel", {960.f, 540.f}, {300.f, 300.f});
    o.transform().setLocalEulerAngles({0.f, 0.f, 90.f});
    Vec2 local;
    ASSERT_TRUE(o.getComponent<RectTransform>()->screenToLocal({640.f + 100.f, 360.f}, local));
    // 100 pixels right of the centre is 150 canvas units; turned a quarter, that is -y.
    expectNear(local, {0.f, -150.f});
}

// ---- grid layout

// Expected bottom-left corner of a cell: the grid rectangle's top-left plus `col` cells
// right and `row` cells down, as screen pixels.
struct GridCase {
    const char* name;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    GridLayoutGroup::Constraint constraint;
    Alignment align;
    int children;
    std::vector<std::pair<int, int>> cells;  // (col, row) per child
    float offsetX = 0.f;                     // alignment shift of the block
    friend void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }
};

using C = GridLayoutGroup::Corner;
using A = GridLayoutGroup::Axis;
using K = GridLayoutGroup::Constraint;

const std::vector<GridCase> kGrids = {
    {"RowsFirstFromTopLeft",
     C::UpperLeft,
     A::Horizontal,
     K::FixedColumnCount,
     Alignment::UpperLeft,
     5,
     {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
    {"FromTopRight",
     C::UpperRight,
     A::Horizontal,
     K::FixedColumnCount,
     Alignment::UpperLeft,
     5,
     {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}},
    {"FromBottomLeft",
     C::LowerLeft,
     A::Horizontal,
     K::FixedColumnCount,
     Alignment::UpperLeft,
     5,
     {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}}},
    {"ColumnsFirst",
     C::UpperLeft,
     A::Vertical,
     K::FixedColumnCount,
     Alignment::UpperLeft,
     5,
     {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
    {"FlexibleFitsThreeAcross",
     C::UpperLeft,
     A::Horizontal,
     K::Flexible,
     Alignment::UpperLeft,
     5,
     {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
    {"FixedRowCountOfTwo",
     C::UpperLeft,
     A::Horizontal,
     K::FixedRowCount,
     Alignment::UpperLeft,
     5,
     {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
    // Two cells in a three-cell row: the block of 210 units sits centred in 320.
    {"ShortRowCentred",
     C::UpperLeft,
     A::Horizontal,
     K::FixedColumnCount,
     Alignment::UpperCenter,
     2,
     {{0, 0}, {1, 0}},
     55.f},
};

class GridPositions : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridPositions, CellsByCornerAxisAndConstraint) {
    const GridCase& c = GetParam();
    UiFixture s;
    // 3 x 2 cells of 100 with 10 between fill the grid exactly.
    GameObject& g = s.panel("Grid", {960.f, 540.f}, {320.f, 210.f});
    GridLayoutGroup& grid = g.addComponent<GridLayoutGroup>();
    grid.cellSize = Vec2(100.f);
    grid.spacing = Vec2(10.f);
    grid.startCorner = c.corner;
    grid.startAxis = c.axis;
    grid.constraint = c.constraint;
    grid.constraintCount = c.constraint == K::FixedRowCount ? 2 : 3;
    grid.childAlignment = c.align;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < c.children; ++i)
        kids.push_back(
            s.panel("Cell" + std::to_string(i), Vec2(0.f), Vec2(10.f), &g).getComponent<RectTransform>());
    s.ui.layoutNow();

    Vec2 topLeft(960.f - 160.f, 540.f + 105.f);
    for (int i = 0; i < c.children; ++i) {
        SCOPED_TRACE(i);
        auto [col, row] = c.cells[size_t(i)];
        Quad q = kids[size_t(i)]->worldCorners();
        expectNear(q.c[0], topLeft + Vec2(c.offsetX + 110.f * float(col), -110.f * float(row) - 100.f));
        expectNear(q.c[2] - q.c[0], Vec2(100.f));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GridPositions, ::testing::ValuesIn(kGrids),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(GridPositions, FortyLevelCellsInEightColumnsWithPadding) {
    UiFixture s;
    GameObject& g = s.panel("Content", {960.f, 540.f}, {1600.f, 900.f});
    GridLayoutGroup& grid = g.addComponent<GridLayoutGroup>();
    grid.cellSize = Vec2(160.f);
    grid.spacing = Vec2(20.f);
    grid.padding = {10.f, 10.f, 10.f, 10.f};
    grid.constraint = K::FixedColumnCount;
    grid.constraintCount = 8;
    grid.childAlignment = Alignment::UpperCenter;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 40; ++i) {
        GameObject& cell = s.panel(std::to_string(i), Vec2(0.f), Vec2(1.f), &g);
        cell.getComponent<RectTransform>()->pivot = {0.2f, 0.7f};  // kept: only placement changes
        cells.push_back(&cell);
    }
    cells[3]->setActive(false);  // an inactive child leaves no gap
    s.ui.layoutNow();
    auto bl = [&](int i) { return cells[size_t(i)]->getComponent<RectTransform>()->worldCorners().c[0]; };
    // Eight cells of 160 with 20 between take 1420 of the 1580 inside the padding; the
    // block is centred, so it starts 90 in from the grid's left edge (160 on screen).
    expectNear(bl(0), {250.f, 820.f});
    expectNear(bl(4), {250.f + 3 * 180.f, 820.f});  // took the inactive cell's place
    expectNear(bl(8), {250.f + 7 * 180.f, 820.f});
    expectNear(bl(9), {250.f, 640.f});
    expectNear(bl(39), {250.f + 6 * 180.f, 100.f});
    EXPECT_EQ(cells[0]->getComponent<RectTransform>()->pivot, Vec2(0.2f, 0.7f));
}

}  // namespace
}  // namespace bp::test

// ---- the shape of the screen

namespace bp::test {
namespace {

// The shorter side sets the scale, so an upright phone and a 4:3 screen keep the
// buttons' size of a 16:9 one with the same shorter side.
TEST(CanvasScaling, ShortSideMatchKeepsTheScaleTurnedUpright) {
    UiFixture s;
    s.canvas->matchShortSide = true;
    for (Vec2 screen : {Vec2(1280.f, 720.f), Vec2(720.f, 1280.f), Vec2(960.f, 720.f), Vec2(720.f, 1600.f)})
        EXPECT_NEAR(s.canvas->scaleFactor(screen), 720.f / 1080.f, 1e-5f) << screen.x << "x" << screen.y;
}

// One element's placement on a wide and an upright screen; a panel too big for the
// screen shrinks to fit it (never grows); a row of cards shrinks together.
TEST(OrientationLayout, UprightPlacesShrinkToFitAndRowsNarrowTogether) {
    struct Case {
        Vec2 screen;
        Vec2 cardCenter;  // canvas units from the bottom-left; the canvas is 1080 tall
        float cardScale, panelScale;
    };
    const Case cases[] = {
        {{1920.f, 1080.f}, {1560.f, 540.f}, 1.f, 1.f},                 // room for everything
        {{1440.f, 1080.f}, {720.f + 600.f * 0.8f, 540.f}, 0.8f, 1.f},  // 4:3: the row narrows
        {{1080.f, 1920.f},
         {540.f, 1200.f},
         0.5f,
         1000.f / 1200.f},  // upright: the card's own place and scale
    };
    for (const Case& c : cases) {
        UiFixture s(c.screen);
        s.canvas->matchShortSide = true;
        GameObject& card = s.panel("Card", Vec2(0.f), {540.f, 640.f});
        RectTransform& rt = *card.getComponent<RectTransform>();
        rt.place(Vec2(0.5f), {600.f, 0.f}, {540.f, 640.f});
        OrientationPlace& o = OrientationPlace::on(card);
        o.landscape.rowWidth = 1740.f;  // 0.8 of it fits a 1440-wide canvas less the margins
        o.fitMargin = 24.f;
        o.portrait.position = {0.f, 240.f};
        o.portrait.scale = 0.5f;
        GameObject& panel = s.panel("Panel", Vec2(0.f), {1200.f, 300.f});
        panel.getComponent<RectTransform>()->place(Vec2(0.5f), Vec2(0.f), {1200.f, 300.f});
        OrientationPlace::on(panel).fitMargin = 40.f;
        s.ui.layoutNow();
        const float k = s.canvas->scaleFactor(c.screen);
        const Quad q = rt.worldCorners();
        expectNear(q.center() / k, c.cardCenter, 0.5f);
        expectNear((q.c[2] - q.c[0]) / k, Vec2(540.f, 640.f) * c.cardScale, 0.5f);
        const Quad p = panel.getComponent<RectTransform>()->worldCorners();
        EXPECT_NEAR((p.c[2].x - p.c[0].x) / k, 1200.f * c.panelScale, 0.5f) << c.screen.x;
    }
}

TEST(GridPositions, ColumnChoicesTakeTheFirstThatFitsElseTheLast) {
    struct Case {
        float width;
        int columns;
    };
    // Cells of 100 with 10 between: ten need 1090, eight 870, five 540.
    for (const Case c :
         {Case{1100.f, 10}, Case{1090.f, 10}, Case{1089.f, 8}, Case{600.f, 5}, Case{300.f, 5}}) {
        UiFixture s;
        GridLayoutGroup& grid = s.panel("Grid", Vec2(0.f), Vec2(1.f)).addComponent<GridLayoutGroup>();
        grid.cellSize = Vec2(100.f);
        grid.spacing = Vec2(10.f);
        grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid.constraintCount = 10;
        grid.columnChoices = {10, 8, 5};
        int columns = 0, rows = 0;
        grid.cellCounts({c.width, 2000.f}, 40, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.width;
        EXPECT_EQ(rows, (40 + c.columns - 1) / c.columns) << c.width;
    }
}

}  // namespace
}  // namespace bp::test
