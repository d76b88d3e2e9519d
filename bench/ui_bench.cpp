// The level-selection screen's UI work per frame: a 40-cell grid (each cell a button
// with a number label and a status icon, as the cell template has) laid out, turned
// into a draw list, queried and painted, against the same work for a single cell in
// the same run. Read the 40-cell figures as multiples of the one-cell ones.
#include <benchmark/benchmark.h>

#include "core/Log.h"
#include "core/World.h"
#include "render/Draw2D.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

namespace {

struct LevelScreen {
    bp::World world;
    bp::UiSystem ui{world};

    explicit LevelScreen(int cells) {
        bp::Log::get().setEcho(false);
        bp::GameObject& canvas = world.createObject("Canvas");
        canvas.addComponent<bp::Canvas>();
        bp::Image& panel = bp::UiKit::panel(canvas, "LevelSelection", {.size = {1700.f, 960.f}});
        bp::GridLayoutGroup& grid = bp::UiKit::grid(panel.gameObject(), "Content",
                                                    {.position = {0.f, -40.f}, .size = {1600.f, 820.f}},
                                                    bp::Vec2(170.f), bp::Vec2(26.f), 8);
        for (int i = 0; i < cells; ++i) {
            bp::Button& cell =
                bp::UiKit::button(grid.gameObject(), std::to_string(i), {}, "", bp::UiColors::kBlue);
            bp::UiKit::label(cell.gameObject(), "LvlNo", {.size = {150.f, 80.f}}, std::to_string(i + 1),
                             64.f);
            bp::UiKit::icon(cell.gameObject(), "StatusIcon", {.anchor = {1.f, 0.f}, .size = bp::Vec2(56.f)},
                            "lock");
        }
        world.frame(1.f / 60.f);
    }
};

void BM_Layout(benchmark::State& state) {
    LevelScreen s(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.ui.layoutNow().elements.data());
    state.counters["elements"] = double(s.ui.layoutNow().elements.size());
}
BENCHMARK(BM_Layout)->Arg(1)->Arg(40);

void BM_DrawList(benchmark::State& state) {
    LevelScreen s(int(state.range(0)));
    const bp::UiFrame& frame = s.ui.layoutNow();
    bp::UiDrawList list;
    for (auto _ : state) {
        s.ui.buildDrawList(frame, list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = double(list.commands.size());
}
BENCHMARK(BM_DrawList)->Arg(1)->Arg(40);

// Automation's press-target query between frames: it lays the screen out afresh each
// time (no frame layout is current), so read it as one layout plus two hit-tests.
void BM_PressTargetBetweenFrames(benchmark::State& state) {
    LevelScreen s(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.ui.events().pressTargetAt({300.f, 760.f}));
    }
}
BENCHMARK(BM_PressTargetBetweenFrames)->Arg(1)->Arg(40);

void BM_Paint(benchmark::State& state) {
    LevelScreen s(int(state.range(0)));
    s.world.frame(1.f / 60.f);
    bp::UiRenderer painter;
    bp::Draw2D d;
    for (auto _ : state) {
        d.clear();
        bp::UiRenderer::paint(s.ui.drawList(), d, painter.style);
        benchmark::DoNotOptimize(d.vertices().data());
    }
    state.counters["vertices"] = double(d.vertices().size());
}
BENCHMARK(BM_Paint)->Arg(1)->Arg(40);

// A whole engine frame of the screen: two layout passes, pointer routing, the draw list.
void BM_Frame(benchmark::State& state) {
    LevelScreen s(int(state.range(0)));
    for (auto _ : state) s.world.frame(1.f / 60.f);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(40);

}  // namespace

BENCHMARK_MAIN();
