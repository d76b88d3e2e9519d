// The ad layer during a "show me how" demonstration: the bay the autopilot parks in
// brings no banner, no medium rectangle and no interstitial, and the demonstration asks
// the network for nothing.
#include <gtest/gtest.h>

#include "ads/AdScripted.h"
#include "ads/ScriptedHttp.h"
#include "game/state/Progress.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/MyAdsManager.h"
#include "scenes/AdObjects.h"
#include "scenes/GamePlayFixture.h"
#include "scenes/ShowMeHowFixture.h"

namespace {

using bp::test::GamePlayWorld;

TEST(ShowMeHowAds, TheDemonstrationShowsAndRequestsNoAd) {
    GamePlayWorld g;
    g.w.frameDelta = 0.14f;  // seven physics steps a frame, within the catch-up cap
    bp::test::FakeAdServer server;
    auto h = std::make_unique<bp::test::ScriptedHttp>();
    h->respond = [&](const bp::HttpRequest& r) { return server.answer(r); };
    bp::test::ScriptedHttp& http = *h;
    TarvoPkg::AdSettings settings;
    settings.useServer("http://127.0.0.1:9");
    auto ads = std::make_unique<TarvoPkg::AdSystem>(
        g.w.world, settings,
        TarvoPkg::AdSystemParts{std::move(h), std::make_unique<bp::ScriptedReachability>(2),
                                std::make_unique<bp::FixedDeviceInfo>()});
    {
        bp::World::BuildScope scope(g.w.world);
        scenes::buildAdObjects(g.w.world);
    }
    auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            http.pump();
            g.w.frames(1);
        }
    };
    g.w.frames(4);
    settle();

    ASSERT_TRUE(g.play(7));
    progress::RecordFailure(g.prefs, g.save());
    settle();
    g.lm()->PasueBtnClick();  // the pause's own interstitial and rectangle, the player's
    settle();
    if (ads->stage().current()) ads->stage().end(bp::ads::FullScreenEnd::Closed);
    settle();
    ASSERT_TRUE(g.w.tapBinding("ShowMeHow.ShowMeHowClick"));
    ASSERT_TRUE(bp::test::waitForDemonstration(g));
    settle();
    http.takeLog();
    const TarvoPkg::MyAdsManager& m = *TarvoPkg::MyAdsManager::Instance;
    ASSERT_TRUE(m.isAdmobBannerHide);
    ASSERT_TRUE(m.isAdmobRectHide);

    bool parked = false, adShown = false;
    for (int i = 0; i < 2000 && bp::ShowMeHow::instance && bp::ShowMeHow::instance->demonstrating(); ++i) {
        http.pump();
        g.w.frames(1);
        parked = parked || (bp::ShowMeHow::instance && bp::ShowMeHow::instance->parked());
        adShown = adShown || !m.isAdmobBannerHide || !m.isAdmobRectHide || ads->stage().current();
    }
    EXPECT_TRUE(parked);
    EXPECT_FALSE(adShown);
    EXPECT_TRUE(http.takeLog().empty()) << "the demonstration asked the ad network for something";
    ads.reset();
}

}  // namespace
