/*
 * Turns ad requests into server calls and the replies into events, with one object per ad.
 * LoadAd() fetches a creative, Show() hands it to the stage or makes a banner visible, and the
 * stage's end callback becomes reports and further events. State shared between the main and
 * network threads sits behind each object's mutex_, which is released before calling the link, the
 * stage or an event handler. Events after loading pass through raise(), which drops them once the
 * object is destroyed. An interstitial or rewarded ad needs a new LoadAd() after each successful
 * Show().
 */
#include "ads/PrimaryAdNetwork.h"

#include "core/Log.h"

namespace bp::ads {

const char* adSizeName(AdSize s) {
    switch (s) {
        case AdSize::Banner:
            return "banner";
        case AdSize::SmartBanner:
            return "smartbanner";
        case AdSize::MediumRectangle:
            return "rect";
    }
    return "banner";
}

// ---- AdObject

AdObject::AdObject(std::shared_ptr<AdServerLink> link, std::string format, std::string unitId)
    : link_(std::move(link)), format_(std::move(format)), unitId_(std::move(unitId)) {}

// Parameters are gathered in a fixed order: the object's identity, what the subclass adds, the
// base parameters, then the request's own. Calling it again supersedes a load still under way.
void AdObject::LoadAd(const AdRequest& request) {
    AdServerLink::Params p{{"network", "primary"}, {"format", format_}, {"unit", unitId_}};
    addParams(p);
    p.insert(p.end(), baseParams_.begin(), baseParams_.end());
    for (const auto& d : request.testDevices) p.emplace_back("test_device", d);
    p.emplace_back("child", request.tagForChildDirectedTreatment ? "1" : "0");
    // The prefix keeps caller-chosen names apart from the built-in ones: an extra named "unit"
    // goes out as "extra.unit".
    for (const auto& [k, v] : request.extras) p.emplace_back("extra." + k, v);
    unsigned gen;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        // The ad stops being ready as soon as a new load starts, even though the old creative
        // stays stored until a reply replaces it.
        loaded_ = false;
        // Numbers the loads so that a late reply can be told apart. With two quick calls the first
        // captures 1 and the second 2; when reply 1 arrives generation_ is 2, so it is dropped
        // without an event.
        gen = ++generation_;
        lastRequest_ = p;
    }
    std::weak_ptr<AdObject> weak = weak_from_this();
    // The mutex must be free here, because without a configured server the callback runs at once
    // on this thread and locks it again. The weak pointer lets an ad nobody holds go away while
    // its request is pending.
    link_->fetchAd(p, [weak, gen](std::optional<Creative> c, const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            if (self->destroyed_ || gen != self->generation_) return;  // destroyed or superseded
            if (c) {
                self->creative_ = std::move(*c);
                self->loaded_ = true;
            }
        }
        // Moving the creative out leaves the optional engaged, so this test still tells success
        // from failure.
        if (c) {
            // Runs outside the lock since the override in BannerView takes mutex_ itself, and
            // before the event so that handlers see the updated visibility.
            self->loaded();
            self->OnAdLoaded.raise();
        } else {
            logInfo("ads: %s %s failed to load: %s", self->format_.c_str(), self->unitId_.c_str(),
                    error.c_str());
            self->OnAdFailedToLoad.raise(error);
        }
    });
}

bool AdObject::IsLoaded() const {
    std::lock_guard lock(mutex_);
    return loaded_ && !destroyed_;
}

// Sets flags and cancels nothing: a pending reply or queued event still runs, finds destroyed_ set
// and stops there. Nothing resets the flag, so the object can't be loaded again.
void AdObject::Destroy() {
    std::lock_guard lock(mutex_);
    destroyed_ = true;
    loaded_ = false;
}

bool AdObject::destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

Creative AdObject::creative() const {
    std::lock_guard lock(mutex_);
    return creative_;
}

AdServerLink::Params AdObject::lastRequest() const {
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

void AdObject::raise(std::function<void(AdObject&)> fn) {
    // Held until raised: an ad shown and then replaced still reports how it ended.
    link_->onNetworkThread([self = shared_from_this(), fn = std::move(fn)] {
        // Checked when the event runs, not when it is queued, so a Destroy() in between suppresses
        // it.
        if (!self->destroyed()) fn(*self);
    });
}

// ---- BannerView

BannerView::BannerView(std::shared_ptr<AdServerLink> link, std::string unitId, AdSize size,
                       AdPosition position)
    : AdObject(std::move(link), size == AdSize::MediumRectangle ? "rect" : "banner", std::move(unitId)),
      size_(size),
      position_(position) {}

void BannerView::addParams(AdServerLink::Params& p) const {
    p.emplace_back("size", adSizeName(size_));
    p.emplace_back("position", std::to_string(static_cast<int>(position_)));
}

void BannerView::loaded() {
    std::lock_guard lock(mutex_);
    // A loaded view shows by itself, unless it was hidden by a call since it was created.
    if (!hiddenByCall_) shown_ = true;
}

// Undoes an earlier Hide() and may come before the ad has loaded. The impression is reported by
// the first call that finds the view loaded; impressed_ is not reset, so later calls and later
// creatives add none.
void BannerView::Show() {
    std::string id;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        shown_ = true;
        hiddenByCall_ = false;
        if (loaded_ && !impressed_) {
            impressed_ = true;
            id = creative_.id;
        }
    }
    if (!id.empty()) link_->report(id, "impression");
}

void BannerView::Hide() {
    std::lock_guard lock(mutex_);
    shown_ = false;
    // Remembered separately from shown_ so that a load finishing later doesn't bring the view
    // back.
    hiddenByCall_ = true;
}

bool BannerView::visible() const {
    std::lock_guard lock(mutex_);
    return shown_ && loaded_ && !destroyed_;
}

void BannerView::click() {
    if (!visible()) return;
    link_->report(creative().id, "click");
    // The cast holds because raise() passes back the same object it was called on.
    raise([](AdObject& a) { static_cast<BannerView&>(a).OnAdLeavingApplication.raise(); });
}

// ---- InterstitialAd

InterstitialAd::InterstitialAd(std::shared_ptr<AdServerLink> link, std::string unitId)
    : AdObject(std::move(link), "interstitial", std::move(unitId)) {}

void InterstitialAd::Show() {
    AdStage* stage = link_->stage();
    Creative c;
    {
        std::lock_guard lock(mutex_);
        if (!loaded_ || destroyed_ || !stage) return;
        // Cleared under the same lock as the check, so one loaded creative can't be presented
        // twice. The copy in c keeps the presentation and its reports on this creative if another
        // load replaces it.
        loaded_ = false;
        c = creative_;
    }
    link_->report(c.id, "impression");
    raise([](AdObject& a) { a.OnAdOpening.raise(); });
    // The presentation keeps the ad alive: the controller may replace it meanwhile.
    auto keep = std::static_pointer_cast<InterstitialAd>(shared_from_this());
    stage->present({FullScreenKind::Interstitial, c, [keep, id = c.id](FullScreenEnd how) {
                        InterstitialAd* self = keep.get();
                        // A click raises OnAdLeavingApplication and then OnAdClosed; the other
                        // endings, Failed included, raise OnAdClosed alone.
                        if (how == FullScreenEnd::Clicked) {
                            self->link_->report(id, "click");
                            self->raise([](AdObject& a) {
                                static_cast<InterstitialAd&>(a).OnAdLeavingApplication.raise();
                            });
                        }
                        self->raise([](AdObject& a) { a.OnAdClosed.raise(); });
                    }});
}

// ---- RewardedAd

RewardedAd::RewardedAd(std::shared_ptr<AdServerLink> link, std::string unitId)
    : AdObject(std::move(link), "rewarded", std::move(unitId)) {}

// Unlike an interstitial, an ad that isn't ready answers with OnAdFailedToShow, so the caller
// isn't left waiting. For a destroyed ad raise() drops that event too.
void RewardedAd::Show() {
    AdStage* stage = link_->stage();
    Creative c;
    bool ready;
    {
        std::lock_guard lock(mutex_);
        ready = loaded_ && !destroyed_ && stage;
        if (ready) {
            loaded_ = false;
            c = creative_;
        }
    }
    if (!ready) {
        raise([](AdObject& a) { static_cast<RewardedAd&>(a).OnAdFailedToShow.raise(); });
        return;
    }
    link_->report(c.id, "impression");
    raise([](AdObject& a) { a.OnAdOpening.raise(); });
    // A newer request replaces the controller's reference; the reward must still arrive.
    auto keep = std::static_pointer_cast<RewardedAd>(shared_from_this());
    stage->present(
        {FullScreenKind::Rewarded, c, [keep, id = c.id](FullScreenEnd how) {
             RewardedAd* self = keep.get();
             switch (how) {
                 // The reward is queued ahead of OnAdClosed, which follows after the switch.
                 case FullScreenEnd::Finished:
                     self->link_->report(id, "complete");
                     self->raise([](AdObject& a) {
                         static_cast<RewardedAd&>(a).OnUserEarnedReward.raise(Reward{"skiplevel", 1});
                     });
                     break;
                 case FullScreenEnd::Failed:
                     self->raise([](AdObject& a) { static_cast<RewardedAd&>(a).OnAdFailedToShow.raise(); });
                     // Returns rather than breaks, so a failed presentation doesn't also raise
                     // OnAdClosed.
                     return;
                 // A click ends the presentation without a reward, just as closing early does.
                 case FullScreenEnd::Clicked:
                     self->link_->report(id, "click");
                     break;
                 case FullScreenEnd::Closed:
                     self->link_->report(id, "skip");
                     break;
             }
             self->raise([](AdObject& a) { a.OnAdClosed.raise(); });
         }});
}

// ---- PrimaryAdNetwork

PrimaryAdNetwork::PrimaryAdNetwork(std::shared_ptr<AdServerLink> link) : link_(std::move(link)) {}

void PrimaryAdNetwork::SetiOSAppPauseOnBackground(bool on) {
    std::lock_guard lock(mutex_);
    pauseOnBackground_ = on;
}

bool PrimaryAdNetwork::pauseOnBackground() const {
    std::lock_guard lock(mutex_);
    return pauseOnBackground_;
}

// Ads copy the configuration when they are created, so a change here reaches later ads and leaves
// existing ones as they are.
void PrimaryAdNetwork::SetRequestConfiguration(RequestConfiguration config) {
    std::lock_guard lock(mutex_);
    config_ = std::move(config);
}

RequestConfiguration PrimaryAdNetwork::requestConfiguration() const {
    std::lock_guard lock(mutex_);
    return config_;
}

// Success means the request went through with status 200; the body, capped at 4096 bytes, isn't
// examined. onComplete is called without a check, so it must not be empty.
void PrimaryAdNetwork::Initialize(std::function<void(bool)> onComplete) {
    link_->get("/v1/init?network=primary", 4096,
               [onComplete = std::move(onComplete)](HttpResponse r) { onComplete(r.ok && r.status == 200); });
}

void PrimaryAdNetwork::ExecuteInUpdate(std::function<void()> action) {
    link_->onMainThread(std::move(action));
}

namespace {
// Repeats the key for each device: a child tag of -1 with devices "a" and "b" gives cfg_child=-1,
// cfg_test_device=a, cfg_test_device=b.
AdServerLink::Params configParams(const RequestConfiguration& c) {
    AdServerLink::Params p{{"cfg_child", std::to_string(c.tagForChildDirectedTreatment)}};
    for (const auto& d : c.testDeviceIds) p.emplace_back("cfg_test_device", d);
    return p;
}
}  // namespace

std::shared_ptr<BannerView> PrimaryAdNetwork::CreateBannerView(std::string unitId, AdSize size,
                                                               AdPosition position) {
    auto v = std::make_shared<BannerView>(link_, std::move(unitId), size, position);
    // setBaseParams() takes no lock, so it is called before the stage or the caller can reach the
    // view.
    v->setBaseParams(configParams(requestConfiguration()));
    // The stage keeps a weak reference, so the caller must hold the returned view for it to stay
    // on screen.
    if (link_->stage()) link_->stage()->addBanner(v);
    return v;
}

std::shared_ptr<InterstitialAd> PrimaryAdNetwork::CreateInterstitialAd(std::string unitId) {
    auto a = std::make_shared<InterstitialAd>(link_, std::move(unitId));
    a->setBaseParams(configParams(requestConfiguration()));
    return a;
}

std::shared_ptr<RewardedAd> PrimaryAdNetwork::CreateRewardedAd(std::string unitId) {
    auto a = std::make_shared<RewardedAd>(link_, std::move(unitId));
    a->setBaseParams(configParams(requestConfiguration()));
    return a;
}

}  // namespace bp::ads
