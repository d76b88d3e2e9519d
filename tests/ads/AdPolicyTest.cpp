// The display policy end to end: every operation of the ad manager under the three
// conditions (gate closed, not reachable, allowed), as one table of what reaches the
// networks and which flags move; then the fallback choice and the launch steps.
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"

namespace {

using bp::ads::FullScreenKind;
using TarvoPkg::MyAdsManager;

// What one operation changed.
struct Effect {
    // A snapshot compared as a whole, so a change in a field that a case did not mean to touch
    // fails it too.
    std::vector<std::string> requests;  // ad formats asked of the networks
    std::string presented;              // the full-screen ad put on the stage, or ""
    bool bannerHide, rectHide, interstitialLoaded, rewardedLoaded, bannerVisible;
    bool operator==(const Effect&) const = default;
};

// Lets a failed comparison print both snapshots in words instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Effect& e) {
    os << "{requests:";
    for (auto& r : e.requests) os << " " << r;
    return os << "; presented: " << e.presented << "; bannerHide " << e.bannerHide << " rectHide "
              << e.rectHide << " interstitialLoaded " << e.interstitialLoaded << " rewardedLoaded "
              << e.rewardedLoaded << " bannerVisible " << e.bannerVisible << "}";
}

// The names are the same strings that the server's noFill set uses for the formats.
const char* kindName(FullScreenKind k) {
    switch (k) {
        case FullScreenKind::Interstitial:
            return "interstitial";
        case FullScreenKind::Rewarded:
            return "rewarded";
        case FullScreenKind::Video:
            return "video";
        case FullScreenKind::RewardedVideo:
            return "rewardedVideo";
    }
    return "?";
}

// Reading the snapshot uses up the request list: requested() hands over what was asked since its
// last call, so a second observe straight after reports no requests.
Effect observe(bp::test::AdsFixture& f) {
    auto& m = f.manager();
    // May be null when no banner was ever requested; that counts as not visible.
    auto* banner = f.admob().bannerView.get();
    return {f.requested(),
            f.stage().current() ? kindName(f.stage().current()->kind) : "",
            m.isAdmobBannerHide,
            m.isAdmobRectHide,
            m.isAdmobInterstitialLoaded,
            m.isAdmobRewardedLoaded,
            banner && banner->visible()};
}

enum class Condition { GateClosed, NotReachable, Allowed };

struct Row {
    const char* name;
    // The call is made under each of the three conditions, but the expectations below it apply in
    // full only when ads are allowed.
    std::function<void(MyAdsManager&)> call;
    // Changes from the baseline when the operation runs.
    std::vector<std::string> requests;
    const char* presented;
    // Edits a copy of the baseline, so a row names just the flags it moves and the rest must stay
    // as they were.
    std::function<void(Effect&)> flags;
    // The gate is not consulted: with the gate closed the request still goes out.
    bool ignoresGate = false;
};

// Every format loaded, banner hidden, flags as the networks set them.
Effect baselineAfterSetup(bp::test::AdsFixture& f) {
    // Brings each format to a known state: the launch asks for the banner, interstitial and
    // rewarded ad, and the rectangle has to be asked for separately.
    f.launch();
    f.manager().ShowAdmobRect();
    f.manager().HideAdmobBanner();
    f.settle();
    // Throws away the requests made so far, so that later snapshots hold only those of the
    // operation under test.
    f.requested();
    return observe(f);
}

TEST(AdPolicy, EveryOperationUnderGateReachabilityAndAllowed) {
    const std::vector<Row> rows = {
        {"RequestAdmobBanner",
         [](MyAdsManager& m) { m.RequestAdmobBanner("bottom", "smartbanner"); },
         {"banner"},
         "",
         [](Effect& e) { e.bannerVisible = false; },
         true},
        {"ShowAdmobBanner",
         [](MyAdsManager& m) { m.ShowAdmobBanner(); },
         {},
         "",
         [](Effect& e) { e.bannerHide = false, e.bannerVisible = true; }},
        {"HideAdmobBanner",
         [](MyAdsManager& m) { m.HideAdmobBanner(); },
         {},
         "",
         [](Effect& e) { e.bannerHide = true; }},
        {"ShowAdmobRect",
         [](MyAdsManager& m) { m.ShowAdmobRect(); },
         {"rect"},
         "",
         [](Effect& e) { e.rectHide = false; }},
        {"ShowAdmobRect(p)",
         [](MyAdsManager& m) { m.ShowAdmobRect("topright"); },
         {"rect"},
         "",
         [](Effect& e) { e.rectHide = false; }},
        {"HideAdmobRect",
         [](MyAdsManager& m) { m.HideAdmobRect(); },
         {},
         "",
         [](Effect& e) { e.rectHide = true; }},
        {"ShowAdmobInterstitial",
         [](MyAdsManager& m) { m.ShowAdmobInterstitial(); },
         {"interstitial"},
         "interstitial",
         // The next interstitial loads at once here, so the flag is set again.
         [](Effect&) {}},
        {"ShowAdmobRewardedVideo",
         [](MyAdsManager& m) { m.ShowAdmobRewardedVideo(); },
         {"rewarded"},
         "rewarded",
         [](Effect&) {}},
        {"ShowNimboInterstitial",
         [](MyAdsManager& m) { m.ShowNimboInterstitial(); },
         {"video"},
         "video",
         [](Effect&) {}},
        {"ShowNimboRewardedVideo",
         [](MyAdsManager& m) { m.ShowNimboRewardedVideo(); },
         {"rewardedVideo"},
         "rewardedVideo",
         [](Effect&) {}},
        {"ShowInterstitialAdmobElseNimbo",
         [](MyAdsManager& m) { m.ShowInterstitialAdmobElseNimbo(); },
         {"interstitial"},
         "interstitial",
         [](Effect&) {}},
        {"ShowInterstitialNimboElseAdmob",
         [](MyAdsManager& m) { m.ShowInterstitialNimboElseAdmob(); },
         {"video"},
         "video",
         [](Effect&) {}},
        {"ShowRewardedAdmobElseNimbo",
         [](MyAdsManager& m) { m.ShowRewardedAdmobElseNimbo(); },
         {"rewarded"},
         "rewarded",
         [](Effect&) {}},
        {"ShowRewardedNimboElseAdmob",
         [](MyAdsManager& m) { m.ShowRewardedNimboElseAdmob(); },
         {"rewardedVideo"},
         "rewardedVideo",
         [](Effect&) {}},
    };
    // Ties the table to the rule list: an operation added to the rules without a row here stops
    // the test.
    ASSERT_EQ(rows.size(), TarvoPkg::kAdOpRules.size() + 1);  // both forms of ShowAdmobRect

    for (const Row& row : rows) {
        for (Condition c : {Condition::GateClosed, Condition::NotReachable, Condition::Allowed}) {
            SCOPED_TRACE(std::string(row.name) + (c == Condition::GateClosed     ? " / gate closed"
                                                  : c == Condition::NotReachable ? " / not reachable"
                                                                                 : " / allowed"));
            // A new fixture for each pairing, so flags and loaded ads left by one operation cannot
            // colour the next.
            bp::test::AdsFixture f;
            const Effect before = baselineAfterSetup(f);
            // Checks the starting point, since a refused show could not be told from a missing ad
            // if nothing had loaded.
            ASSERT_TRUE(before.interstitialLoaded && before.rewardedLoaded && before.bannerHide);
            // Sets the flag alone, without the hiding that CloseAdGate does, so the baseline stays
            // as it was measured.
            if (c == Condition::GateClosed) f.manager().isDeviceBlock = true;
            if (c == Condition::NotReachable) f.reach->set(0);
            row.call(f.manager());
            f.settle();
            // The default expectation is that nothing changes at all; a refused operation must
            // leave both the networks and the flags alone.
            Effect expected = before;
            if (c == Condition::Allowed) {
                expected.requests = row.requests;
                expected.presented = row.presented;
                row.flags(expected);
            } else if (c == Condition::GateClosed && row.ignoresGate) {
                expected.requests = row.requests;  // requested, and the gated hide after it does nothing
            }
            EXPECT_EQ(observe(f), expected);
        }
    }
}

// The fallback operations ask the second network only when the first is not ready,
// and show nothing (and request nothing) when neither is.
TEST(AdPolicy, FallbackOperationsPickTheFirstReadyNetwork) {
    // The operation is given by name and run through callOp, the same way a binding by string
    // would reach it.
    struct Case {
        const char* op;
        bool admobReady, nimboReady;
        const char* presented;
    };
    const Case cases[] = {
        {"ShowInterstitialAdmobElseNimbo", true, true, "interstitial"},
        {"ShowInterstitialAdmobElseNimbo", false, true, "video"},
        {"ShowInterstitialAdmobElseNimbo", false, false, ""},
        {"ShowInterstitialNimboElseAdmob", true, true, "video"},
        {"ShowInterstitialNimboElseAdmob", true, false, "interstitial"},
        {"ShowInterstitialNimboElseAdmob", false, false, ""},
        {"ShowRewardedAdmobElseNimbo", true, true, "rewarded"},
        {"ShowRewardedAdmobElseNimbo", false, true, "rewardedVideo"},
        {"ShowRewardedAdmobElseNimbo", false, false, ""},
        {"ShowRewardedNimboElseAdmob", true, true, "rewardedVideo"},
        {"ShowRewardedNimboElseAdmob", true, false, "rewarded"},
        {"ShowRewardedNimboElseAdmob", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " admob " + (c.admobReady ? "ready" : "not ready") + ", nimbo " +
                     (c.nimboReady ? "ready" : "not ready"));
        bp::test::AdsFixture f;
        if (!c.admobReady) f.server.noFill = {"interstitial", "rewarded"};
        // Adds to the set instead of replacing it, so with both networks unready all four formats
        // go without an ad.
        if (!c.nimboReady) f.server.noFill.insert({"video", "rewardedVideo"});
        f.launch();
        // Drops the launch's requests, or the check for no requests below would see them.
        f.requested();
        ASSERT_TRUE(f.manager().callOp(c.op, {}));
        f.settle();
        // The std::string on the right makes this compare text; two plain character pointers would
        // be compared by address.
        EXPECT_EQ(f.stage().current() ? kindName(f.stage().current()->kind) : "", std::string(c.presented));
        if (!*c.presented) {
            EXPECT_TRUE(f.requested().empty());
        }
    }
}

TEST(AdPolicy, MemorySelectsTheQualityLevel) {
    struct Case {
        int memoryMB, level, textureLimit;
    };
    // The boundary lies between 1024 and 1025 MB: 1024 still gets level 0 with a texture limit of
    // 1, and 1025 gets level 1 with no limit.
    for (const Case c : {Case{512, 0, 1}, Case{1024, 0, 1}, Case{1025, 1, 0}, Case{8192, 1, 0}}) {
        SCOPED_TRACE(c.memoryMB);
        bp::test::AdsFixture f(false, c.memoryMB);
        // Starts from a level that no case expects, so a pass proves that the first frame set it.
        f.renderer->setQualityLevel(4);
        f.w.frames(1);
        EXPECT_EQ(f.renderer->qualityLevel(), c.level);
        EXPECT_EQ(f.renderer->textureLimit(), c.textureLimit);
    }
}

TEST(AdPolicy, GateClosedBeforeTheFirstFrameRequestsAndRegistersNothing) {
    bp::test::AdsFixture f(/*gateClosedInScene=*/true);
    // Ten seconds cover both the handler registration at 0.3 s and the review preparation at
    // eight, so neither is merely still pending.
    f.w.step(10.f);
    f.settle();
    // The alternate network fills its placements by itself once initialized; the
    // manager's start-up asks for nothing.
    for (const auto& r : f.requested()) EXPECT_TRUE(r == "video" || r == "rewardedVideo") << r;
    EXPECT_TRUE(MyAdsManager::isAdmobInterstitialLoad.empty());
    EXPECT_FALSE(f.manager().playReviewInfo.has_value());
    // With no review prepared, asking for one has to end quietly without a dialog.
    f.manager().RateUs();
    f.w.frames(2);
    EXPECT_FALSE(TarvoPkg::RateUsDialog::Instance->isOpen());
    // Still the device's memory picks the quality.
    EXPECT_EQ(f.renderer->qualityLevel(), 1);
}

TEST(AdPolicy, LaunchRequestsBannerInterstitialRewardedAndRegistersFiveHandlersInOrder) {
    bp::test::AdsFixture f;
    f.w.frames(1);
    // The comparison includes the order, so a changed launch sequence fails even when the same
    // three formats are asked for.
    EXPECT_EQ(f.requested(), (std::vector<std::string>{"banner", "interstitial", "rewarded"}));
    // The handlers are not there yet after one frame; the step below passes their delay.
    EXPECT_TRUE(MyAdsManager::isAdmobBannerLoad.empty());
    f.w.step(0.4f);
    for (auto* n : {&MyAdsManager::isAdmobBannerLoad, &MyAdsManager::isAdmobRectLoad,
                    &MyAdsManager::isAdmobInterstitialLoad, &MyAdsManager::isAdmobRewardedLoad,
                    &MyAdsManager::isAdmobRewardedEarned})
        EXPECT_EQ(n->size(), 1u);
    // The launch banner is requested hidden, and stays hidden once it loads.
    f.settle();
    EXPECT_TRUE(f.manager().isAdmobBannerHide);
    EXPECT_FALSE(f.admob().bannerView->visible());
    // The notifications are static, so a manager that is switched off has to take its handlers out
    // or they would outlive it.
    f.adsObject->setActive(false);
    EXPECT_TRUE(MyAdsManager::isAdmobBannerLoad.empty());
    EXPECT_TRUE(MyAdsManager::isAdmobRewardedEarned.empty());
}

TEST(AdPolicy, ASecondManagerLeavesTheFirstAndRemovesItself) {
    bp::test::AdsFixture f;
    f.launch();
    auto* first = &f.manager();
    {
        bp::World::BuildScope scope(f.w.world);
        // Created while the first manager is running and registered, which is the case when a
        // scene holding its own manager is loaded again.
        f.w->createObject("MyAds2").addComponent<MyAdsManager>();
    }
    // Long enough for the newcomer's handlers to have been registered too, had it stayed.
    f.w.step(1.f);
    EXPECT_EQ(MyAdsManager::Instance.get(), first);
    int managers = 0;
    // Walks the objects instead of trusting Instance, which would not reveal a second manager that
    // lingers.
    f.w->forEachObject([&](bp::GameObject& o) { managers += o.getComponent<MyAdsManager>() != nullptr; });
    EXPECT_EQ(managers, 1);
    // Still one handler: the second manager added none, and its removal did not take the first
    // one's away.
    EXPECT_EQ(MyAdsManager::isAdmobBannerLoad.size(), 1u);
}

}  // namespace
