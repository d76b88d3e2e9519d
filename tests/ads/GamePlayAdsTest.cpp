// The ad layer in the GamePlay scene: a watched rewarded video moves the player on one
// level and counts the skip; with no ads configured the skip offer says that no video is
// available and the level stays; the heads-up display's calls reach the manager.
#include <gtest/gtest.h>

#include "ads/AdScripted.h"
#include "ads/ScriptedHttp.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/MyAdsManager.h"
#include "scenes/AdObjects.h"
#include "scenes/GamePlayFixture.h"

namespace {

// The fixture builds a GamePlay world, attaches an ad system whose HTTP client answers in process,
// and runs the opening frames so that launch requests are answered before a test begins. Tests
// then act as the player would and call settle() wherever network answers have to arrive, since
// none do on their own. Ending the current ad through the stage, as Finished or Closed, is what
// separates a watched video from an abandoned one.
struct GamePlayAds {
    bp::test::GamePlayWorld g;
    bp::test::FakeAdServer server;
    bp::test::ScriptedHttp* http = nullptr;
    std::unique_ptr<TarvoPkg::AdSystem> ads;

    explicit GamePlayAds(bool configured) {
        auto h = std::make_unique<bp::test::ScriptedHttp>();
        // The responder captures this and reads server on each request, so the fixture must not be
        // moved or copied once built.
        h->respond = [this](const bp::HttpRequest& r) { return server.answer(r); };
        // The pointer is taken before the client is moved into the ad system; settle() and the log
        // check need it afterwards.
        http = h.get();
        TarvoPkg::AdSettings s;
        if (configured) s.useServer("http://127.0.0.1:9");
        auto device = std::make_unique<bp::FixedDeviceInfo>();
        ads = std::make_unique<TarvoPkg::AdSystem>(
            g.w.world, s,
            TarvoPkg::AdSystemParts{std::move(h), std::make_unique<bp::ScriptedReachability>(2),
                                    std::move(device)});
        {
            bp::World::BuildScope scope(g.w.world);
            scenes::buildAdObjects(g.w.world);
        }
        g.w.frames(1);
        g.w.step(0.5f);
        settle();
    }
    ~GamePlayAds() { ads.reset(); }
    // Each round delivers the waiting answers, then runs a frame for what they set off. A request
    // sent during that frame is answered in the next round, so three rounds cover short chains of
    // request and reply.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            http->pump();
            g.w.frames(1);
        }
    }
    bp::GameObject* notice() {
        bp::GameObject* hud = g.w->find(std::string(scenes::GamePlayNames::canvas) + "/HUD");
        return hud ? hud->findPath("NoVideo") : nullptr;
    }
};

TEST(GamePlayAds, AWatchedRewardedVideoSkipsTheLevel) {
    GamePlayAds f(true);
    ASSERT_NE(f.g.play(3), nullptr);
    f.settle();
    f.g.lm()->SkipLevelClick();
    f.settle();
    auto& stage = f.ads->stage();
    ASSERT_NE(stage.current(), nullptr);
    EXPECT_TRUE(stage.current()->rewarded());
    stage.end(bp::ads::FullScreenEnd::Finished);
    f.settle();
    f.g.w.frames(5);
    EXPECT_EQ(f.g.current(), 4);
    // The counter starts from an empty default of 0, so 1 means the reward was given exactly once.
    EXPECT_EQ(f.g.prefs.getInt("SkipCounter", 0), 1);
    EXPECT_EQ(f.g.scene(), scenes::kGamePlay);
}

TEST(GamePlayAds, ASkippedVideoKeepsTheLevel) {
    GamePlayAds f(true);
    ASSERT_NE(f.g.play(3), nullptr);
    f.settle();
    f.g.lm()->SkipLevelClick();
    f.settle();
    ASSERT_NE(f.ads->stage().current(), nullptr);
    f.ads->stage().end(bp::ads::FullScreenEnd::Closed);
    f.settle();
    f.g.w.frames(5);
    EXPECT_EQ(f.g.current(), 3);
    EXPECT_EQ(f.g.prefs.getInt("SkipCounter", 0), 0);
}

TEST(GamePlayAds, WithNoAdsTheSkipOfferSaysNoVideoIsAvailable) {
    GamePlayAds f(false);
    ASSERT_NE(f.g.play(3), nullptr);
    bp::GameObject* notice = f.notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeSelf());
    f.g.lm()->SkipLevelClick();
    f.g.w.frames(1);
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_EQ(f.ads->stage().current(), nullptr);
    // The notice closes by itself: visible one frame after the click, gone three game seconds
    // later.
    f.g.w.step(3.f);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_EQ(f.g.current(), 3);
    // The log was not taken earlier in this test, so it also covers the requests of the launch.
    EXPECT_TRUE(f.http->takeLog().empty());  // nothing ever left the machine
}

TEST(GamePlayAds, TheLevelHidesTheBannerOnEntry) {
    GamePlayAds f(true);
    TarvoPkg::MyAdsManager::Instance->ShowAdmobBanner();
    f.settle();
    // Without this check the last expectation could pass on a banner that was never shown.
    ASSERT_FALSE(TarvoPkg::MyAdsManager::Instance->isAdmobBannerHide);
    f.g.play(3);
    EXPECT_TRUE(TarvoPkg::MyAdsManager::Instance->isAdmobBannerHide);
}

}  // namespace
