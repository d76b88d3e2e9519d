// The ad manager's handlers, reward path and review flow, the two network controllers'
// rules, the ad gate from the remote configuration and the probe, over the scripted
// network (loopback tests against tools/adserver are in AdServerLoopbackTest.cpp).
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "core/Log.h"

namespace {

using bp::ads::FullScreenEnd;
using bp::test::AdsFixture;
using TarvoPkg::MyAdsManager;

// Showing clears the loaded flag and asks for the next ad. The flag has to be cleared before the
// request goes out: with an answer that arrives inside the request, clearing it afterwards would
// wipe the report of the new load.
TEST(AdManager, ALoadNotificationArrivingDuringTheNextRequestIsNotWiped) {
    AdsFixture f;
    f.launch();
    ASSERT_TRUE(f.manager().isAdmobInterstitialLoaded);
    // The next interstitial loads inside the request itself: the earliest it can.
    f.http->immediate = true;
    f.manager().ShowAdmobInterstitial();
    f.w.frames(2);
    EXPECT_TRUE(f.manager().isAdmobInterstitialLoaded);
    // With answers deferred again, the rewarded load is reported later, during settle, and must
    // raise its flag on that path too.
    f.http->immediate = false;
    f.manager().ShowAdmobRewardedVideo();
    f.settle();
    EXPECT_TRUE(f.manager().isAdmobRewardedLoaded);
}

// The handlers are registered 0.3 s after the manager is enabled; a server that answers
// sooner must not leave the game thinking nothing loaded.
TEST(AdManager, LoadsFinishedBeforeTheHandlersAreRegisteredStillCount) {
    // noFill names the formats the server has no ad for; the two flags are what the manager must
    // believe after its handlers are registered.
    struct Case {
        const char* name;
        std::set<std::string> noFill;
        bool interstitial, rewarded;
    };
    const Case cases[] = {
        {"everything fills", {}, true, true},
        {"no rewarded fill", {"rewarded"}, true, false},
        {"no interstitial fill", {"interstitial"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsFixture f;
        f.server.noFill = c.noFill;
        f.w.frames(1);   // the launch requests
        f.http->pump();  // every answer in before the registration
        f.w.frames(1);
        // Guards the set-up: no handler is registered yet and the flag is still down, so the
        // answers really did come too early to be heard.
        ASSERT_TRUE(MyAdsManager::isAdmobRewardedLoad.empty());
        ASSERT_FALSE(f.manager().isAdmobRewardedLoaded);
        // Carries the clock past the 0.3 s registration. The notifications were raised before it,
        // so the flags can only come from a look at what has loaded already.
        f.w.step(0.4f);
        EXPECT_EQ(f.manager().isAdmobInterstitialLoaded, c.interstitial);
        EXPECT_EQ(f.manager().isAdmobRewardedLoaded, c.rewarded);
        // The launch banner was hidden by its request and stays hidden.
        EXPECT_FALSE(f.admob().bannerView->visible());
        // The skip-level offer finds the primary network's early video.
        f.manager().ShowRewardedAdmobElseNimbo();
        // Without a primary video the offer may put the alternate network's video on stage or
        // nothing at all; the null check and the kind comparison make both count as not Rewarded.
        const auto* shown = f.stage().current();
        EXPECT_EQ(shown && shown->kind == bp::ads::FullScreenKind::Rewarded, c.rewarded);
    }
}

TEST(AdManager, ShowingAnInterstitialClearsItsFlagEvenWhenNoneWasLoaded) {
    AdsFixture f;
    f.server.noFill = {"interstitial"};
    f.launch();
    // Flag and network disagree on purpose: the flag claims an ad while the server had none to
    // give.
    f.manager().isAdmobInterstitialLoaded = true;  // as if a load had been reported
    f.manager().ShowAdmobInterstitial();
    // The flag falls although nothing could be shown. The request for the next ad gets no fill
    // either, so nothing raises it again.
    EXPECT_FALSE(f.manager().isAdmobInterstitialLoaded);
    EXPECT_EQ(f.stage().current(), nullptr);
}

TEST(AdManager, LoadHandlersRunOnTheMainThreadOnly) {
    AdsFixture f;
    f.launch();
    // The launch has raised the flag already; it is lowered so that the effect of the notification
    // below can be seen.
    f.manager().isAdmobInterstitialLoaded = false;
    MyAdsManager::isAdmobInterstitialLoad.raise();  // as the network thread would
    // Raising only queues the handler. The flag moves during the next frame, which keeps the
    // manager's state off the network's thread.
    EXPECT_FALSE(f.manager().isAdmobInterstitialLoaded);
    f.w.frames(1);
    EXPECT_TRUE(f.manager().isAdmobInterstitialLoaded);
}

// Each action runs after the launch and while its own load is still unanswered; settle then
// delivers the load, and the hide flag at that moment decides what is visible.
TEST(AdManager, BannerAndRectangleFollowTheirHideFlagWhenTheyFinishLoading) {
    struct Case {
        const char* name;
        // Runs between the launch and the delivery of the loads.
        std::function<void(MyAdsManager&)> before;
        bool bannerVisible, rectAlive;
    };
    const Case cases[] = {
        {"banner hidden, then loads", [](MyAdsManager& m) { m.RequestAdmobBanner("top", "banner"); }, false,
         false},
        {"banner shown, then loads",
         [](MyAdsManager& m) {
             m.RequestAdmobBanner("top", "banner");
             m.ShowAdmobBanner();
         },
         true, false},
        {"rectangle shown, then loads", [](MyAdsManager& m) { m.ShowAdmobRect(); }, false, true},
        {"rectangle hidden before it loads",
         [](MyAdsManager& m) {
             // The field is set directly instead of calling a hide operation, so the rectangle
             // still exists when its load arrives and the load handler itself has to obey the
             // flag.
             m.ShowAdmobRect();
             m.isAdmobRectHide = true;  // a hide that came after the request, before the load
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsFixture f;
        f.launch();
        c.before(f.manager());
        f.settle();
        auto& a = f.admob();
        EXPECT_EQ(a.bannerView && a.bannerView->visible(), c.bannerVisible);
        // A rectangle counts as alive when it exists, is not destroyed and is visible; the null
        // check comes first because some cases never request one.
        EXPECT_EQ(a.rectView && !a.rectView->destroyed() && a.rectView->visible(), c.rectAlive);
    }
}

TEST(AdManager, ClosingTheGateHidesTheBannerAlreadyShowing) {
    AdsFixture f;
    f.launch();
    f.manager().ShowAdmobBanner();
    f.settle();
    ASSERT_TRUE(f.admob().bannerView->visible());
    // Closing the gate must act on what is on screen at once, not just refuse later calls.
    f.manager().CloseAdGate();
    EXPECT_FALSE(f.admob().bannerView->visible());
    // A show after the closing is refused, so the banner cannot come back this way.
    f.manager().ShowAdmobBanner();
    EXPECT_FALSE(f.admob().bannerView->visible());
}

// One presentation and how it ends. skips is 0 or 1 and serves three checks: the level's count,
// the stored SkipCounter and the number of rewards announced. network is the name announced, empty
// when there is none.
struct RewardCase {
    const char* name;
    std::function<void(MyAdsManager&)> show;
    FullScreenEnd end;
    int skips;  // rewards granted
    const char* network;
};

// Covers both networks with each of the three endings. The last case shows that watching to the
// end is not enough: a finished interstitial grants nothing, because it is not a rewarded format.
TEST(AdManager, ARewardedVideoGrantsTheSkipOnceAndOnlyWhenWatchedToTheEnd) {
    const RewardCase cases[] = {
        {"primary finished", [](MyAdsManager& m) { m.ShowAdmobRewardedVideo(); }, FullScreenEnd::Finished, 1,
         "admob"},
        {"primary skipped", [](MyAdsManager& m) { m.ShowAdmobRewardedVideo(); }, FullScreenEnd::Closed, 0,
         ""},
        {"primary failed", [](MyAdsManager& m) { m.ShowAdmobRewardedVideo(); }, FullScreenEnd::Failed, 0, ""},
        {"alternate finished", [](MyAdsManager& m) { m.ShowNimboRewardedVideo(); }, FullScreenEnd::Finished,
         1, "nimbo"},
        {"alternate skipped", [](MyAdsManager& m) { m.ShowNimboRewardedVideo(); }, FullScreenEnd::Closed, 0,
         ""},
        {"alternate failed", [](MyAdsManager& m) { m.ShowNimboRewardedVideo(); }, FullScreenEnd::Failed, 0,
         ""},
        {"alternate interstitial", [](MyAdsManager& m) { m.ShowNimboInterstitial(); },
         FullScreenEnd::Finished, 0, ""},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdsFixture f;
        f.launch();
        bp::test::LevelManagerStandIn* level;
        {
            bp::World::BuildScope scope(f.w.world);
            // Stands for a running level; the reward path needs one in the world before it grants
            // a skip.
            level = &f.w->createObject("LevelManager").addComponent<bp::test::LevelManagerStandIn>();
        }
        std::vector<std::string> rewards;
        // Only the address matters, as the key for removing the listener; the value is never read.
        int owner;
        // The notification is static and outlives this pass, while the listener writes to the
        // local rewards; that is why it is removed by its owner at the end of the pass.
        MyAdsManager::GiveEarnedReward.add(&owner, "log", [&](std::string n) { rewards.push_back(n); });
        c.show(f.manager());
        f.settle();
        // An ad must be on stage before it can be ended, or the cases that expect no reward would
        // pass without testing anything.
        ASSERT_NE(f.stage().current(), nullptr);
        f.stage().end(c.end);
        f.settle();
        // A second end of the same presentation is impossible: nothing is on stage.
        f.stage().end(FullScreenEnd::Finished);
        f.settle();
        EXPECT_EQ(level->skips, c.skips);
        EXPECT_EQ(f.prefs.getInt("SkipCounter", 0), c.skips);
        // One skip expects a list with just the network's name, for instance admob; none expects
        // an empty list, so a doubled announcement fails as well.
        EXPECT_EQ(rewards, c.skips ? std::vector<std::string>{c.network} : std::vector<std::string>{});
        MyAdsManager::GiveEarnedReward.removeOwner(&owner);
    }
}

// No level manager is created here, so there is no level to skip, yet listeners still hear which
// network paid out.
TEST(AdManager, ARewardOutsideGameplayChangesNoCounterButIsStillAnnounced) {
    AdsFixture f;
    f.launch();
    std::vector<std::string> rewards;
    int owner;
    MyAdsManager::GiveEarnedReward.add(&owner, "log", [&](std::string n) { rewards.push_back(n); });
    f.manager().ShowAdmobRewardedVideo();
    f.settle();
    f.stage().end(FullScreenEnd::Finished);
    f.settle();
    // Checks for the key itself: reading it with a default of 0 could not tell an absent counter
    // from a stored zero.
    EXPECT_FALSE(f.prefs.hasKey("SkipCounter"));
    EXPECT_EQ(rewards, std::vector<std::string>{"admob"});
    MyAdsManager::GiveEarnedReward.removeOwner(&owner);
}

TEST(AdManager, AReplacedRewardedAdStillDeliversItsReward) {
    AdsFixture f;
    f.launch();
    bp::test::LevelManagerStandIn* level;
    {
        bp::World::BuildScope scope(f.w.world);
        level = &f.w->createObject("LevelManager").addComponent<bp::test::LevelManagerStandIn>();
    }
    f.manager().ShowAdmobRewardedVideo();  // shows, then a newer rewarded ad replaces it
    f.settle();
    // By now the controller holds the follow-up ad, while the one on stage is the ad it held
    // before.
    ASSERT_NE(f.admob().rewardedAd, nullptr);
    f.stage().end(FullScreenEnd::Finished);
    f.settle();
    // The reward has to come through the earlier ad's own callbacks, even though the controller
    // has moved on to another object.
    EXPECT_EQ(level->skips, 1);
}

TEST(AdManager, TheReviewIsPreparedAfterEightSecondsAndAnAnswerIsKept) {
    AdsFixture f;
    f.launch();
    f.manager().RateUs();
    f.w.frames(1);
    // RateUs with nothing prepared opens no dialog and leaves the later attempt free to succeed.
    EXPECT_FALSE(TarvoPkg::RateUsDialog::Instance->isOpen());  // not prepared yet
    // Comes on top of the time already spent in the launch, so the eight seconds are over.
    f.w.step(8.f);
    ASSERT_TRUE(f.manager().playReviewInfo.has_value());
    f.manager().RateUs();
    f.w.frames(1);
    EXPECT_TRUE(TarvoPkg::RateUsDialog::Instance->isOpen());
    TarvoPkg::RateUsDialog::Instance->Rate(4);
    EXPECT_EQ(f.prefs.getInt("RateUsStars", 0), 4);
    // Once answered the store prepares no more requests: the earlier one stays and
    // launching it shows nothing.
    const auto info = f.manager().playReviewInfo;
    f.w.frames(2);
    f.manager().RateUs();
    f.w.frames(2);
    EXPECT_FALSE(TarvoPkg::RateUsDialog::Instance->isOpen());
    // Comparing tokens shows that the stored request is the same one as before the answer, neither
    // cleared nor replaced.
    EXPECT_EQ(f.manager().playReviewInfo->token, info->token);
}

// The statuses bracket the accepted range: 199 and 299 count as offline even with a body, while
// 298 counts as online with an empty one, so the body does not decide.
TEST(AdManager, TheProbeNeverBlocksAndCountsAsOfflineUntilItsAnswer) {
    struct Case {
        int status;
        std::string body;
        bool online;
    };
    for (const Case& c : {Case{200, "<html>", true}, Case{298, "", true}, Case{299, "<html>", false},
                          Case{199, "<html>", false}}) {
        SCOPED_TRACE(c.status);
        AdsFixture f;
        f.server.probeStatus = c.status;
        f.server.probeBody = c.body;
        f.launch();
        // The call returns at once with what is known so far. The answer arrives during settle,
        // and the second call reports it.
        EXPECT_FALSE(f.manager().OpenGoogle());  // no answer yet
        f.settle();
        EXPECT_EQ(f.manager().OpenGoogle(), c.online);
    }
}

TEST(AdManager, DeviceManagerProbesOnceAtCreation) {
    AdsFixture f;
    TarvoPkg::DeviceManager* dm;
    {
        bp::World::BuildScope scope(f.w.world);
        auto& o = f.w->createObject("DeviceManager");
        dm = &o.addComponent<TarvoPkg::DeviceManager>();
        dm->deviceList = {"other-host", "test-host"};
    }
    // Before the answer all three queries say no, so probeAnswered is what tells a pending probe
    // from a failed one.
    EXPECT_FALSE(dm->internetAvailable());
    EXPECT_FALSE(dm->probeAnswered());
    EXPECT_FALSE(dm->deviceNotListed());
    f.settle();
    EXPECT_TRUE(dm->probeAnswered());
    EXPECT_TRUE(dm->internetAvailable());
    // One routine outlasts the answer; it must have ended by itself 3.1 s later.
    EXPECT_EQ(f.w->runningRoutines(), 1u);
    f.w.step(3.1f);
    EXPECT_EQ(f.w->runningRoutines(), 0u);
}

// ---- the ad gate from the remote configuration

TEST(AdGate, TheConfigurationClosesTheGateOnlyForAListedModelBelowTheKeyCount) {
    // A key DeviceN counts when N is below the number of all keys in the document, and its value
    // must equal the model exactly. Device1 among two keys closes the gate (1 < 2), Device3 as the
    // sole key does not, and Device2 closes it once two unrelated keys raise the count to three.
    struct Case {
        const char* name;
        std::string document;
        bool closes;
    };
    const Case cases[] = {
        {"second key matches", R"({"Device0":"Phone X","Device1":"Bus Tester 3000"})", true},
        {"only key past the count", R"({"Device3":"Bus Tester 3000"})", false},
        {"index within the count of all keys", R"({"Device2":"Bus Tester 3000","a":"1","b":"2"})", true},
        {"letter case differs", R"({"Device0":"bus tester 3000"})", false},
        {"surrounding space", R"({"Device0":" Bus Tester 3000"})", false},
        {"a non-string value", R"({"Device0":3000})", false},
        {"no keys", R"({})", false},
        {"malformed", R"({"Device0":"Bus Tester 3000")", false},
        {"not an object", R"(["Device0","Bus Tester 3000"])", false},
        {"oversized", R"({"Device0":"Bus Tester 3000","pad":")" + std::string(40000, 'x') + "\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsFixture f;
        f.server.config = c.document;
        {
            bp::World::BuildScope scope(f.w.world);
            // Added before the launch, so the fetch and its answer fall inside the launch steps.
            f.adsObject->addComponent<TarvoPkg::GetConfig>();
        }
        // Drops earlier lines, so the count below covers this launch alone.
        bp::Log::get().clearRecent();
        f.launch();
        EXPECT_EQ(f.manager().isDeviceBlock, c.closes);
        int configLines = 0;
        for (const auto& l : bp::Log::get().peekRecent())
            configLines += l.find("remote config") != std::string::npos;
        // A document that is rejected as a whole logs one line. An empty object or a non-string
        // value is still a valid document and logs nothing. The oversized one would match the
        // model, so its case fails if the size limit is lost.
        const bool bad = std::string(c.name) == "malformed" || std::string(c.name) == "not an object" ||
                         std::string(c.name) == "oversized";
        EXPECT_EQ(configLines, bad ? 1 : 0);
    }
}

TEST(AdGate, OnceClosedTheGateStaysClosedAndABadDocumentKeepsTheLastGoodOne) {
    AdsFixture f;
    f.server.config = R"({"Device0":"Bus Tester 3000"})";
    {
        bp::World::BuildScope scope(f.w.world);
        f.adsObject->addComponent<TarvoPkg::GetConfig>();
    }
    f.launch();
    ASSERT_TRUE(f.manager().isDeviceBlock);
    auto& config = *f.ads->platform().remoteConfig;
    f.server.config = "{not json";
    config.FetchAsync({}, {});
    f.settle();
    // The rejected document leaves the earlier values readable instead of emptying them.
    EXPECT_EQ(config.GetString("Device0"), "Bus Tester 3000");
    // This one is valid and no longer lists the model, which shows that the closed gate does not
    // depend on the current document.
    f.server.config = "{}";
    config.FetchAsync({}, {});
    f.settle();
    EXPECT_TRUE(f.manager().isDeviceBlock);
}

// ---- the controllers' own rules

TEST(AdmobController, PositionsSizesAndUnits) {
    using P = bp::ads::AdPosition;
    // Matching is by exact lower-case text, and what is not recognised falls back to the top: both
    // the empty string and Center with a capital give Top.
    const std::pair<const char*, P> positions[] = {{"top", P::Top},
                                                   {"", P::Top},
                                                   {"Center", P::Top},
                                                   {"center", P::Center},
                                                   {"bottomleft", P::BottomLeft},
                                                   {"bottomright", P::BottomRight},
                                                   {"bottom", P::Bottom},
                                                   {"topleft", P::TopLeft},
                                                   {"topright", P::TopRight}};
    for (auto [text, pos] : positions) EXPECT_EQ(TarvoPkg::GoogleAdMobController::GetPos(text), pos) << text;

    // The alternative unit is used at stored level 4 and when no level is stored, but not at level
    // 3, and an empty alternative falls back to the main unit.
    struct Case {
        std::string alternative;
        int storedLevel;  // -1: absent
        const char* unit;
    };
    for (const Case& c :
         {Case{"alt", 3, "main"}, Case{"alt", 4, "alt"}, Case{"alt", -1, "alt"}, Case{"", 4, "main"}}) {
        SCOPED_TRACE(c.storedLevel);
        AdsFixture f;
        f.launch();
        // The ids are changed after the launch, so a fresh request is needed for a view that uses
        // them.
        f.admob().bannerId = "main";
        f.admob().bannerIdAlternative = c.alternative;
        if (c.storedLevel >= 0) f.prefs.setInt("CurrentLevel", c.storedLevel);
        f.admob().RequestBannerAd("top", "banner");
        EXPECT_EQ(f.admob().bannerView->unitId(), c.unit);
    }
}

TEST(AdmobController, EveryRequestCarriesTheSameTargetingAndOneViewPerSlot) {
    AdsFixture f;
    f.launch();
    auto& a = f.admob();
    // With no id of its own configured, a request uses the unit test-banner, for the banner and
    // the rectangle alike.
    a.bannerId.clear();
    a.RequestBannerAd("bottom", "smartbanner");
    // Keeps the first view reachable after the controller replaces it, to check that it was
    // destroyed and not merely dropped.
    auto first = a.bannerView;
    a.RequestBannerAd("top", "banner");
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(a.bannerView->unitId(), "test-banner");
    EXPECT_EQ(a.bannerView->size(), bp::ads::AdSize::Banner);
    EXPECT_EQ(first->size(), bp::ads::AdSize::SmartBanner);
    a.RequestRectAd("center");
    EXPECT_EQ(a.rectView->unitId(), "test-banner");
    EXPECT_EQ(a.rectView->size(), bp::ads::AdSize::MediumRectangle);
    const auto params = a.rectView->lastRequest();
    // Counts exact key and value pairs; expecting 1 catches a parameter that is missing as well as
    // one added twice.
    auto count = [&](const std::string& k, const std::string& v) {
        return std::count(params.begin(), params.end(), std::make_pair(k, v));
    };
    EXPECT_EQ(count("extra.color_bg", "9B30FF"), 1);
    EXPECT_EQ(count("test_device", "0123456789ABCDEF0123456789ABCDEF"), 1);
    EXPECT_EQ(count("child", "0"), 1);
    EXPECT_EQ(count("cfg_test_device", "SIMULATOR"), 1);
    EXPECT_EQ(count("cfg_child", "-1"), 1);
}

TEST(AdmobController, AnInterstitialStillLoadingShowsNothing) {
    AdsFixture f;
    f.launch();
    f.admob().RequestAndLoadInterstitialAd();  // answered only at the next pump
    // The request has replaced the interstitial from the launch with one that is not ready, so
    // there is nothing to show until settle delivers the answer.
    f.admob().ShowInterstitialAd();
    EXPECT_EQ(f.stage().current(), nullptr);
    f.settle();
    f.admob().ShowInterstitialAd();
    EXPECT_NE(f.stage().current(), nullptr);
}

TEST(NimboController, InitializationRuleAndReadinessBeforeInitialization) {
    AdsFixture f;
    auto& video = *f.ads->platform().video;
    f.w.frames(1);
    EXPECT_EQ(video.gameId(), "1234567");
    EXPECT_TRUE(video.testMode());
    const int calls = video.initializeCalls();
    EXPECT_FALSE(f.nimbo().IsNimboRewardedReady());  // not yet initialized: asks again
    // Asking for readiness before initialization is itself a retry: it answers no and starts one
    // more initialize call.
    EXPECT_EQ(video.initializeCalls(), calls + 1);
    f.settle();
    EXPECT_TRUE(f.nimbo().IsNimboRewardedReady());
    EXPECT_TRUE(f.nimbo().IsNimboInterstitialReady());

    f.nimbo().nimboAdsId = "7654321";
    // Switching the controller off and on makes it initialize again with the new id. The first id
    // ran in test mode, this one does not.
    f.nimbo().setEnabled(false);
    f.nimbo().setEnabled(true);
    EXPECT_EQ(video.gameId(), "7654321");
    EXPECT_FALSE(video.testMode());
}

}  // namespace
