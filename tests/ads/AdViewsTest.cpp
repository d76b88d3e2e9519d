// The full-screen card as the player sees it: a video's bus drives over its picture and
// its countdown runs down while it plays; an interstitial's picture stands still.
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "pkg/ads/AdViews.h"
#include "render/Icons.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace {

using bp::ads::FullScreenEnd;
using bp::ads::FullScreenKind;

struct CardFixture {
    bp::test::AdsFixture f;
    bp::GameObject* card = nullptr;

    CardFixture() {
        {
            bp::World::BuildScope scope(f.w.world);
            f.adsObject->addComponent<TarvoPkg::AdViews>();
        }
        f.launch();
        card = f.adsObject->findPath("AdCanvas/FullScreen/Card");
    }
    // A 100 x 70 picture: the scene on top, a 20 x 20 bus below it that drives from
    // (0, 30) to (80, 30) over a 2 s video.
    static bp::ads::Creative video() {
        bp::ads::Creative c;
        c.id = "rewarded-card-test";
        c.duration = 2.f;
        c.closeDelay = 1.f;
        c.image = std::make_shared<bp::Bitmap>(100, 70);
        c.motion = bp::ads::CreativeMotion{{0, 0, 100, 50}, {0, 50, 20, 20}, {0, 30}, {80, 30}};
        return c;
    }
    bp::GameObject& mover() { return *card->findPath("Picture/Mover"); }
    float moverX() { return mover().getComponent<bp::RectTransform>()->anchoredPosition.x; }
    std::string countdown() { return card->findPath("Countdown")->getComponent<bp::Text>()->text; }
};

TEST(AdViews, AVideoCardMovesItsBusEveryFrameAndCountsDownToTheReward) {
    CardFixture cf;
    ASSERT_NE(cf.card, nullptr);
    std::optional<FullScreenEnd> ended;
    cf.f.stage().present(
        {FullScreenKind::Rewarded, CardFixture::video(), [&](FullScreenEnd e) { ended = e; }});
    cf.f.w.frames(1);
    ASSERT_TRUE(cf.mover().activeInHierarchy());
    // The picture shows the scene part only, the bus its own part of the same bitmap.
    const auto* scene = bp::Icons::find(cf.card->findPath("Picture")->getComponent<bp::Image>()->sprite);
    const auto* bus = bp::Icons::find(cf.mover().getComponent<bp::Image>()->sprite);
    ASSERT_TRUE(scene && bus);
    EXPECT_FLOAT_EQ(scene->uv.w, 50.f / 70.f);
    EXPECT_FLOAT_EQ(bus->uv.y, 50.f / 70.f);
    EXPECT_EQ(bus->bitmap, scene->bitmap);

    const float pictureW = cf.card->findPath("Picture")->getComponent<bp::RectTransform>()->sizeDelta.x;
    std::set<std::string> countdowns;
    float last = cf.moverX();
    EXPECT_NEAR(last, 0.f, pictureW * 0.05f);
    for (int frame = 0; frame < 200 && !ended; ++frame) {
        countdowns.insert(cf.countdown());
        cf.f.w.frames(1);
        if (ended) break;
        EXPECT_GT(cf.moverX(), last) << "frame " << frame;  // moves every frame, never back
        last = cf.moverX();
    }
    EXPECT_NEAR(last, pictureW * 0.8f, pictureW * 0.02f);  // parked at the end of its path
    EXPECT_EQ(countdowns, (std::set<std::string>{"Reward in 2 s", "Reward in 1 s"}));
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, FullScreenEnd::Finished);
}

TEST(AdViews, AnInterstitialOrAPictureWithoutMotionStandsStill) {
    struct Case {
        const char* name;
        FullScreenKind kind;
        bool withMotion;
    };
    const Case cases[] = {
        {"interstitial", FullScreenKind::Interstitial, true},
        {"video without motion", FullScreenKind::RewardedVideo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardFixture cf;
        bp::ads::Creative creative = CardFixture::video();
        if (!c.withMotion) creative.motion.reset();
        cf.f.stage().present({c.kind, creative, [](FullScreenEnd) {}});
        cf.f.w.frames(3);
        EXPECT_FALSE(cf.mover().activeInHierarchy());
        // The whole picture stays on the card.
        const auto* whole = bp::Icons::find(cf.card->findPath("Picture")->getComponent<bp::Image>()->sprite);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->uv, bp::Vec4(0, 0, 1, 1));
    }
}

}  // namespace
