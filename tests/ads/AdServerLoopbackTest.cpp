// The ad layer against tools/adserver on loopback, over real HTTP on the network
// thread: fill and no-fill, a server slower than the time-out, dropped connections,
// rewarded videos finished, skipped and failed, the probe page's answers, the remote
// configuration (TLS is in tests/net).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "AdServer.h"
#include "ads/AdsFixture.h"
#include "core/Log.h"

namespace {

using bp::ads::FullScreenEnd;
using TarvoPkg::MyAdsManager;

// The ad layer's log lines so far, to say why a load did not come.
std::string adLog() {
    std::string out;
    for (const auto& l : bp::Log::get().peekRecent()) {
        if (l.find("ads:") != std::string::npos) out += l + "\n";
    }
    return out;
}

// The whole ad layer in one test world, with a real HTTP client talking to a server in the same
// process. Member order matters: the world is given a pointer to prefs, and prefs is declared
// first so that it is destroyed after the world.
struct Loopback {
    adserver::AdServer server;
    bp::MemoryPrefStore prefs;
    bp::test::TestWorld w;
    std::unique_ptr<TarvoPkg::AdSystem> ads;
    // Not owned: the device object is handed to the ad system, so this pointer must not be used
    // once ads is reset.
    bp::FixedDeviceInfo* device = nullptr;
    bp::GameObject* adsObject = nullptr;

    explicit Loopback(adserver::Settings s = {}, long totalTimeoutMs = 10000, bool withConfig = false)
        : server(std::move(s)) {
        std::string why;
        if (!server.start(why)) throw std::runtime_error(why);
        w->provide<bp::PrefStore>(&prefs);
        TarvoPkg::AdSettings settings;
        settings.useServer(server.url());
        settings.connectTimeoutMs = 3000;  // roomy: the suite may share the cores with sanitizer runs
        settings.totalTimeoutMs = totalTimeoutMs;
        settings.ids.testDeviceId = "0123456789ABCDEF0123456789ABCDEF";
        settings.ids.testBannerUnit = "test-banner";
        settings.ids.testInterstitialUnit = "test-interstitial";
        settings.ids.testRewardedUnit = "test-rewarded";
        settings.ids.defaultNimboGameId = "1234567";
        auto d = std::make_unique<bp::FixedDeviceInfo>();
        d->model = "Bus Tester 3000";
        // The raw pointer is taken before the move below, which leaves d null.
        device = d.get();
        ads = std::make_unique<TarvoPkg::AdSystem>(
            w.world, settings,
            TarvoPkg::AdSystemParts{bp::createCurlHttpClient(), std::make_unique<bp::ScriptedReachability>(2),
                                    std::move(d)});
        bp::World::BuildScope scope(w.world);
        adsObject = &w->createObject("MyAds");
        adsObject->addComponent<TarvoPkg::GoogleAdMobController>();
        adsObject->addComponent<TarvoPkg::NimboAdController>();
        adsObject->addComponent<MyAdsManager>();
        if (withConfig) adsObject->addComponent<TarvoPkg::GetConfig>();
    }
    // The ad system goes first, while the server still runs, so that its client is not left with
    // requests to a server that has stopped.
    ~Loopback() {
        ads.reset();
        server.stop();
    }

    // Frames until `done` holds or the time runs out (bounded: 15 s of real time, for a
    // machine busy with the rest of the suite; it returns as soon as `done` holds).
    bool until(const std::function<bool()>& done, int ms = 15000) {
        // The limit is real time, not game time, because the replies come from a real network
        // thread. With ms at 0 the loop body is normally skipped: no frame runs and done is asked
        // once.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            // A frame comes before the question because answers queued by the network thread reach
            // the game's objects during frames. Without it, a condition on the manager's state
            // would not change.
            w.frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Instance is shared by the whole process, so a test keeps one Loopback alive at a time; the
    // loops build a new one per row.
    MyAdsManager& manager() { return *MyAdsManager::Instance; }
    TarvoPkg::GoogleAdMobController& admob() { return *TarvoPkg::GoogleAdMobController::Instance; }
};

// A load's outcome as the network thread reports it.
struct LoadWatch {
    // Guards the three fields below, which the network thread writes while the test thread polls
    // done(). Once done() has returned true, its lock has also made the outcome visible, so the
    // tests then read the fields directly.
    std::mutex m;
    bool loaded = false, failed = false;
    std::string error;
    void attach(bp::ads::AdObject& ad) {
        ad.OnAdLoaded.add(this, "w", [this] {
            std::lock_guard l(m);
            loaded = true;
        });
        ad.OnAdFailedToLoad.add(this, "w", [this](std::string e) {
            std::lock_guard l(m);
            failed = true;
            error = e;
        });
    }
    bool done() {
        std::lock_guard l(m);
        return loaded || failed;
    }
};

TEST(AdServerLoopback, FillAndNoFill) {
    // The two ends of the range leave nothing to chance: 1.0 has to give an ad and 0.0 has to give
    // none.
    for (double fill : {1.0, 0.0}) {
        SCOPED_TRACE(fill);
        Loopback lb({.fillRate = fill});
        lb.w.frames(1);
        // The request comes before the watch, since the watch attaches to the view that bannerView
        // points to afterwards.
        lb.admob().RequestBannerAd("top", "banner");
        LoadWatch watch;
        watch.attach(*lb.admob().bannerView);
        ASSERT_TRUE(lb.until([&] { return watch.done(); }));
        EXPECT_EQ(watch.loaded, fill > 0) << watch.error;
        if (fill > 0) {
            const auto c = lb.admob().bannerView->creative();
            ASSERT_NE(c.image, nullptr);  // the picture was fetched and decoded off the main thread
            EXPECT_EQ(c.image->width(), 640);
            EXPECT_FALSE(c.headline.empty());
        } else {
            EXPECT_EQ(watch.error, "no fill");
        }
    }
}

TEST(AdServerLoopback, ASlowServerADroppedConnectionAndBrokenPicturesFailTheLoad) {
    struct Case {
        const char* name;
        adserver::Settings settings;
        const char* errorHas;
    };
    // The latency of 3000 ms is five times the 600 ms time-out used below, so that row cannot be
    // answered in time. The dropped connection has an empty errorHas, which any text contains, so
    // there the failure is checked and its wording is not.
    const Case cases[] = {
        {"slower than the time-out", {.latencyMs = 3000}, "timed out"},
        {"connection dropped", {.dropAds = true}, ""},
        {"server hangs", {.hangAds = true}, "timed out"},
        {"broken picture", {.brokenPictures = true}, "picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loopback lb(c.settings, /*totalTimeoutMs=*/600);
        lb.w.frames(1);
        lb.admob().RequestAndLoadInterstitialAd();
        LoadWatch watch;
        watch.attach(*lb.admob().interstitialAd);
        ASSERT_TRUE(lb.until([&] { return watch.done(); }));
        EXPECT_TRUE(watch.failed);
        EXPECT_NE(watch.error.find(c.errorHas), std::string::npos) << watch.error;
        // The manager must agree with the ad object: a failed load must not leave its flag saying
        // that an interstitial is ready.
        EXPECT_FALSE(lb.manager().isAdmobInterstitialLoaded);
    }
}

TEST(AdServerLoopback, RewardedVideosFinishedSkippedAndFailed) {
    struct Case {
        const char* name;
        bool primary;
        adserver::Settings settings;
        FullScreenEnd end;
        int skips;
        // The event the server must have counted once, or an empty string where no event is
        // checked.
        const char* serverEvent;
    };
    // The end and the reward are separate columns: a finished video earns one skip and a closed
    // one earns none. The failed rows also say Finished, so if a broken ad did reach the stage it
    // would be ended as watched, and a skip earned from it would break the expected 0.
    const Case cases[] = {
        {"primary finished", true, {}, FullScreenEnd::Finished, 1, "complete"},
        {"primary skipped", true, {}, FullScreenEnd::Closed, 0, "skip"},
        {"primary failed", true, {.brokenPictures = true}, FullScreenEnd::Finished, 0, ""},
        {"alternate finished", false, {}, FullScreenEnd::Finished, 1, "complete"},
        {"alternate skipped", false, {}, FullScreenEnd::Closed, 0, "skip"},
        {"alternate failed", false, {.brokenPictures = true}, FullScreenEnd::Finished, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loopback lb(c.settings);
        bp::test::LevelManagerStandIn* level;
        {
            bp::World::BuildScope scope(lb.w.world);
            level = &lb.w->createObject("LevelManager").addComponent<bp::test::LevelManagerStandIn>();
        }
        auto& stage = lb.ads->stage();
        const bool broken = c.settings.brokenPictures;
        // A broken picture fails the load: wait for the server to have refused the
        // rewarded ad's picture instead of for a load that never comes.
        auto pictureRefused = [&] { return lb.server.counters().pictures >= (c.primary ? 3 : 5); };
        if (c.primary) {
            EXPECT_TRUE(lb.until([&] {
                return broken ? pictureRefused() : lb.manager().isAdmobRewardedLoaded;
            })) << adLog();
            // The condition is never true, so this just runs frames for 100 ms. The server counts
            // the picture before the client has dealt with it, and the failure needs that time to
            // arrive. In the other rows the time is 0 and nothing is waited for.
            lb.until([] { return false; }, broken ? 100 : 0);
            EXPECT_EQ(lb.manager().isAdmobRewardedLoaded, !broken);
            // Called in the failed rows too: asking for a video that did not load must give no
            // reward.
            lb.manager().ShowAdmobRewardedVideo();
        } else {
            EXPECT_TRUE(lb.until(
                [&] { return broken ? pictureRefused() : lb.manager().CheckIfNimboRewardedReady(); }));
            lb.until([] { return false; }, broken ? 100 : 0);
            EXPECT_EQ(lb.manager().CheckIfNimboRewardedReady(), !broken);
            lb.manager().ShowNimboRewardedVideo();
        }
        lb.w.frames(1);
        // In the failed rows nothing should be on the stage, so there is nothing to end. The
        // rewarded check makes sure that the ad ended here is one that can pay out.
        if (stage.current()) {
            EXPECT_TRUE(stage.current()->rewarded());
            stage.end(c.end);
        }
        if (*c.serverEvent) {
            EXPECT_TRUE(lb.until([&] { return lb.server.counters().events[c.serverEvent] == 1; }));
        }
        // A reward that is due comes; one that is not has had longer than the network
        // thread's longest wait (100 ms) to come.
        lb.until([&] { return c.skips && level->skips > 0; }, c.skips ? 15000 : 300);
        EXPECT_EQ(level->skips, c.skips);
        // The saved counter starts from 0 in this fixture's own prefs, so it has to equal the
        // number of skips the level received, with neither one missing nor counted twice.
        EXPECT_EQ(lb.prefs.getInt("SkipCounter", 0), c.skips);
    }
}

TEST(AdServerLoopback, TheProbePageAnswers) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool hang;
        std::string text;
    };
    // These are the same limits as in the direct test of the probe text, now over real HTTP: 298
    // still gives text, 299 gives none, and "abc" comes back as five characters. A page that hangs
    // ends in the time-out and also gives the empty string.
    const Case cases[] = {
        {"200", 200, "<!doctype html>", false, "<!doc"},
        {"298", 298, "<html>", false, "<html"},
        {"299", 299, "<html>", false, ""},
        {"199", 199, "<html>", false, ""},
        {"empty body", 200, "", false, "\0\0\0\0\0"s},
        {"3-character body", 200, "abc", false, "abc\0\0"s},
        {"hang", 200, "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hanging page gets 1000 ms because that row has to wait for the time-out to run out;
        // the others get 5000 ms, which a busy machine should not use up.
        Loopback lb({.probeStatus = c.status, .probeBody = c.body, .probeHang = c.hang},
                    c.hang ? 1000 : 5000);
        lb.w.frames(1);
        // The optional tells "no answer yet" from an answer that is an empty string, which several
        // rows expect.
        std::optional<std::string> text;
        const auto before = std::chrono::steady_clock::now();
        lb.manager().GetHtmlFromUri(lb.server.url() + "/probe", [&](std::string t) { text = t; });
        // The call itself returns at once; the answer comes through the queue.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));
        ASSERT_TRUE(lb.until([&] { return text.has_value(); }));
        EXPECT_EQ(*text, c.text);
    }
}

TEST(AdServerLoopback, TheRemoteConfigurationClosesTheGateForAListedModel) {
    struct Case {
        const char* name;
        std::string body;
        bool closes;
    };
    // The device's model is "Bus Tester 3000". Device1 holds it and closes the gate; Device3 holds
    // it too but is past the count and does not. The oversized document also lists the model under
    // Device0, so an open gate there shows that the document was refused, not that nothing
    // matched.
    const Case cases[] = {
        {"matching Device key", R"({"Device0":"Other","Device1":"Bus Tester 3000"})", true},
        {"key past the count", R"({"Device3":"Bus Tester 3000"})", false},
        {"empty document", "", false},
        {"malformed JSON", R"({"Device0":)", false},
        {"oversized", R"({"Device0":"Bus Tester 3000","pad":")" + std::string(64 * 1024, 'x') + "\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loopback lb({.configBody = c.body}, 5000, /*withConfig=*/true);
        // The fetch is waited for first; otherwise the rows that expect an open gate would pass
        // before the document had even been asked for.
        ASSERT_TRUE(lb.until([&] { return lb.server.counters().configFetches == 1; }));
        // A gate that should close gets up to 15 s and ends the wait at once. One that should stay
        // open is watched for 300 ms after the fetch, so a late close is still noticed.
        lb.until([&] { return lb.manager().isDeviceBlock; }, c.closes ? 15000 : 300);
        EXPECT_EQ(lb.manager().isDeviceBlock, c.closes);
    }
}

}  // namespace
