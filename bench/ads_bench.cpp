// No frame waits on the network: one frame of the sandbox (physics, UI, the whole frame
// loop, null renderer) with the ad layer asking for ads all the time, first with ads off
// (no server configured: the baseline), then against a loopback ad server that never
// answers anything (ads, pictures, probe, remote configuration), in the same run. Every
// 10th frame the manager asks for a banner, a rectangle, an interstitial and a rewarded
// video and runs the probe, so hanging requests pile up on the network thread while the
// frames go on. The difference between the two is what the network costs a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "AdServer.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"
#include "input/InputSystem.h"
#include "physics/PhysicsWorld.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/MyAdsManager.h"
#include "prefs/MemoryPrefStore.h"
#include "render/NullRenderer.h"
#include "scenes/AdObjects.h"
#include "scenes/Sandbox.h"
#include "ui/UiSystem.h"

namespace {

struct AdsSandbox {
    adserver::AdServer server{{.hangAds = true, .probeHang = true, .configHang = true}};
    bp::MemoryPrefStore prefs;
    bp::World world;
    std::unique_ptr<bp::RenderSystem> renderer = bp::createNullRenderer({1280, 720});
    bp::PhysicsWorld physics{world};
    bp::InputSystem input{world};
    bp::UiSystem ui{world};
    std::unique_ptr<TarvoPkg::AdSystem> ads;
    long frames = 0;

    explicit AdsSandbox(bool hangingServer) {
        bp::Log::get().setEcho(false);
        world.provide<bp::PrefStore>(&prefs);
        renderer->install(world);
        TarvoPkg::AdSettings settings;
        std::string why;
        if (hangingServer && server.start(why)) settings.useServer(server.url());
        ads = std::make_unique<TarvoPkg::AdSystem>(world, settings);
        bp::buildSandbox(world, {.engineSound = false});
        {
            bp::World::BuildScope scope(world);
            scenes::buildAdObjects(world);
        }
        for (int i = 0; i < 30; ++i) step();
    }
    ~AdsSandbox() {
        ads.reset();
        server.stop();
        renderer->uninstall(world);
    }
    void step() {
        if (++frames % 10 == 0) {
            if (auto* m = TarvoPkg::MyAdsManager::Instance.get()) {
                m->RequestAdmobBanner("top", "banner");
                m->ShowAdmobRect();
                m->ShowAdmobInterstitial();
                m->ShowRewardedNimboElseAdmob();
                m->ShowAdmobRewardedVideo();
                m->OpenGoogle();
            }
        }
        world.frame(1.f / 60);
    }
};

void frames(benchmark::State& state, bool hanging) {
    AdsSandbox s(hanging);
    for (auto _ : state) s.step();
}

void BM_SandboxFrameAdsOff(benchmark::State& state) {
    frames(state, false);
}
BENCHMARK(BM_SandboxFrameAdsOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SandboxFrameAdServerHanging(benchmark::State& state) {
    frames(state, true);
}
BENCHMARK(BM_SandboxFrameAdServerHanging)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
