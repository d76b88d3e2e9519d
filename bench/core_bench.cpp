// One engine frame with 1,000 objects x 2 components whose hooks do nothing, against
// the same frame over an empty scene: the per-component cost of the frame loop. Then
// the shape of a real level: 1,000 objects whose components mostly have no per-frame
// hook at all (colliders, renderers, markers), one in ten with an Update.
#include <benchmark/benchmark.h>

#include "core/Log.h"
#include "core/World.h"

namespace {

class Empty : public bp::Component {
    BP_COMPONENT(Empty)
};
class Other : public bp::Component {
    BP_COMPONENT(Other)
  public:
    void Update() override { benchmark::DoNotOptimize(this); }
};

void fill(bp::World& w, int objects) {
    bp::World::BuildScope scope(w);
    bp::GameObject& root = w.createObject("Root");
    for (int i = 0; i < objects; ++i) {
        // Ten-deep chains, like real scenes, rather than one flat list.
        bp::GameObject& o =
            w.createObject("O" + std::to_string(i), i % 10 ? root.child(root.childCount() - 1) : &root);
        o.addComponent<Empty>();
        o.addComponent<Other>();
    }
}

void fillMostlyHookless(bp::World& w, int objects) {
    bp::World::BuildScope scope(w);
    bp::GameObject& root = w.createObject("Root");
    for (int i = 0; i < objects; ++i) {
        bp::GameObject& o =
            w.createObject("O" + std::to_string(i), i % 10 ? root.child(root.childCount() - 1) : &root);
        o.addComponent<Empty>();
        if (i % 10 == 0) o.addComponent<Other>();
    }
}

void BM_FrameEmptyScene(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    bp::World w;
    w.frame(1.f / 60);
    for (auto _ : state) w.frame(1.f / 60);
}
BENCHMARK(BM_FrameEmptyScene);

void BM_Frame1000Objects2Components(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    bp::World w;
    fill(w, 1000);
    w.frame(1.f / 60);
    for (auto _ : state) w.frame(1.f / 60);
    state.counters["components"] = 2000;
}
BENCHMARK(BM_Frame1000Objects2Components);

void BM_Frame1000ObjectsOneInTenHooked(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    bp::World w;
    fillMostlyHookless(w, 1000);
    w.frame(1.f / 60);
    for (auto _ : state) w.frame(1.f / 60);
    state.counters["components"] = 1100;
}
BENCHMARK(BM_Frame1000ObjectsOneInTenHooked);

}  // namespace

BENCHMARK_MAIN();
