// A headless World with the ad layer over a scripted network: the fake ad server below
// fills every request with a picture-less creative unless told otherwise, and the test
// pumps the "network thread" when it wants answers to arrive.
//
//   AdsFixture f;                  // manager + both controllers on "MyAds"
//   f.launch();                    // first frame, first requests answered, handlers registered
//   f.manager().ShowAdmobInterstitial();
#pragma once

#include <nlohmann/json.hpp>
#include <set>

#include "ads/AdScripted.h"
#include "ads/ScriptedHttp.h"
#include "core/GameObject.h"
#include "device/DeviceInfo.h"
#include "net/Reachability.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/DeviceManager.h"
#include "pkg/ads/GetConfig.h"
#include "pkg/ads/GoogleAdMobController.h"
#include "pkg/ads/MyAdsManager.h"
#include "pkg/ads/NimboAdController.h"
#include "pkg/ads/RateUsDialog.h"
#include "prefs/MemoryPrefStore.h"
#include "render/NullRenderer.h"
#include "support/TestWorld.h"

namespace bp::test {

// Counts calls of the level controller's reward operation, under the class name the
// manager looks for.
class LevelManagerStandIn : public Component {
  public:
    static constexpr const char* kClassName = "LevelManager";
    const char* className() const override { return "LevelManager"; }
    std::unique_ptr<Component> clone() const override { return nullptr; }
    bool callOp(std::string_view name, const OpArg&) override {
        if (name != "AfterRewardSkipLvl") return false;
        ++skips;
        return true;
    }
    int skips = 0;
};

struct AdsFixture {
    MemoryPrefStore prefs;
    TestWorld w;
    std::unique_ptr<RenderSystem> renderer = createNullRenderer();
    ScriptedHttp* http = nullptr;
    ScriptedReachability* reach = nullptr;
    FixedDeviceInfo* device = nullptr;
    std::unique_ptr<TarvoPkg::AdSystem> ads;
    FakeAdServer server;
    GameObject* adsObject = nullptr;

    explicit AdsFixture(bool gateClosedInScene = false, int memoryMB = 4096) {
        w->provide<PrefStore>(&prefs);
        renderer->install(w.world);
        auto h = std::make_unique<ScriptedHttp>();
        h->respond = [this](const HttpRequest& r) { return server.answer(r); };
        http = h.get();
        auto r = std::make_unique<ScriptedReachability>(2);
        reach = r.get();
        auto d = std::make_unique<FixedDeviceInfo>();
        d->memoryMB = memoryMB;
        d->model = "Bus Tester 3000";
        device = d.get();
        TarvoPkg::AdSettings s;
        s.useServer("http://127.0.0.1:9");
        s.ids.testDeviceId = "0123456789ABCDEF0123456789ABCDEF";
        s.ids.testBannerUnit = "test-banner";
        s.ids.testInterstitialUnit = "test-interstitial";
        s.ids.testRewardedUnit = "test-rewarded";
        s.ids.defaultNimboGameId = "1234567";
        ads = std::make_unique<TarvoPkg::AdSystem>(
            w.world, s, TarvoPkg::AdSystemParts{std::move(h), std::move(r), std::move(d)});
        World::BuildScope scope(w.world);
        adsObject = &w->createObject("MyAds");
        adsObject->addComponent<TarvoPkg::GoogleAdMobController>();
        adsObject->addComponent<TarvoPkg::NimboAdController>();
        adsObject->addComponent<TarvoPkg::MyAdsManager>().isDeviceBlock = gateClosedInScene;
        adsObject->addComponent<TarvoPkg::RateUsDialog>();
    }
    ~AdsFixture() {
        // The slots and class-wide lists outlive the world; leave them as a new run finds them.
        ads.reset();
    }

    TarvoPkg::MyAdsManager& manager() { return *TarvoPkg::MyAdsManager::Instance; }
    TarvoPkg::GoogleAdMobController& admob() { return *TarvoPkg::GoogleAdMobController::Instance; }
    TarvoPkg::NimboAdController& nimbo() { return *TarvoPkg::NimboAdController::Instance; }
    ads::AdStage& stage() { return ads->stage(); }

    // The network answers, then a frame runs what the answers posted.
    void settle(int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            http->pump();
            w.frames(1);
        }
    }
    // First frame (launch requests), callbacks registered at 0.3 s, every answer in.
    void launch() {
        w.frames(1);
        w.step(0.4f);
        settle();
    }
    // The ad formats requested since the last call, in order.
    std::vector<std::string> requested() {
        std::vector<std::string> out;
        for (const auto& r : http->takeLog()) {
            auto f = FakeAdServer::formatOf(r.url);
            if (!f.empty()) out.push_back(f);
        }
        return out;
    }
};

}  // namespace bp::test
