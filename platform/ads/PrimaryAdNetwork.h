// The primary ad network's layer: request configuration, initialization, banner and
// medium-rectangle views, interstitials and rewarded ads with their events, over the ad
// protocol of AdProtocol.h. Ad events are raised on the network thread, as a phone SDK
// would; the main-loop executor hands work back to the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdProtocol.h"
#include "ads/AdServerLink.h"
#include "core/Notification.h"

namespace bp::ads {

// The network's anchor positions, numbered as the network numbers them.
enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
enum class AdSize { Banner, SmartBanner, MediumRectangle };
const char* adSizeName(AdSize s);

struct RequestConfiguration {
    int tagForChildDirectedTreatment = -1;  // -1 unspecified, 0 no, 1 yes
    std::vector<std::string> testDeviceIds;
};

struct AdRequest {
    std::vector<std::string> testDevices;
    bool tagForChildDirectedTreatment = false;
    std::vector<std::pair<std::string, std::string>> extras;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// One ad object: a request, its creative once loaded, and its events.
class AdObject : public std::enable_shared_from_this<AdObject> {
  public:
    AdObject(std::shared_ptr<AdServerLink> link, std::string format, std::string unitId);
    virtual ~AdObject() = default;

    Notification<> OnAdLoaded;
    Notification<std::string> OnAdFailedToLoad;
    Notification<> OnAdOpening;
    Notification<> OnAdClosed;

    // Asks the server for an ad; the outcome arrives as OnAdLoaded or OnAdFailedToLoad.
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Destroy();
    bool destroyed() const;
    const std::string& unitId() const { return unitId_; }
    const std::string& format() const { return format_; }
    Creative creative() const;
    // The last request's parameters as sent (what the server saw).
    AdServerLink::Params lastRequest() const;
    // Parameters every request of this object carries (the network-wide configuration).
    void setBaseParams(AdServerLink::Params p) { baseParams_ = std::move(p); }

  protected:
    virtual void addParams(AdServerLink::Params&) const {}
    virtual void loaded() {}
    // Raises `fn` on the network thread unless the object was destroyed.
    void raise(std::function<void(AdObject&)> fn);

    const std::shared_ptr<AdServerLink> link_;
    const std::string format_, unitId_;
    mutable std::mutex mutex_;
    Creative creative_;
    bool loaded_ = false, destroyed_ = false;
    unsigned generation_ = 0;
    AdServerLink::Params lastRequest_, baseParams_;
};

class BannerView final : public AdObject {
  public:
    BannerView(std::shared_ptr<AdServerLink> link, std::string unitId, AdSize size, AdPosition position);
    Notification<> OnAdLeavingApplication;

    void Show();
    void Hide();
    // Loaded, shown (a loaded view shows by itself unless hidden) and not destroyed.
    bool visible() const;
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    // The player tapped the view (the game's UI reports it).
    void click();

  private:
    void addParams(AdServerLink::Params& p) const override;
    void loaded() override;
    const AdSize size_;
    const AdPosition position_;
    bool shown_ = false, hiddenByCall_ = false, impressed_ = false;
};

class InterstitialAd final : public AdObject {
  public:
    InterstitialAd(std::shared_ptr<AdServerLink> link, std::string unitId);
    Notification<> OnAdLeavingApplication;
    // Presents a loaded interstitial; does nothing before it has loaded. An interstitial
    // shows once.
    void Show();
};

class RewardedAd final : public AdObject {
  public:
    RewardedAd(std::shared_ptr<AdServerLink> link, std::string unitId);
    Notification<> OnAdFailedToShow;
    Notification<Reward> OnUserEarnedReward;
    // Presents the video; one that has not loaded fails to show. The reward is earned
    // once, only when the video was watched to the end.
    void Show();
};

class PrimaryAdNetwork {
  public:
    // The layer takes the link's server and stage; it raises events on the link's network thread.
    explicit PrimaryAdNetwork(std::shared_ptr<AdServerLink> link);

    void SetiOSAppPauseOnBackground(bool on);
    bool pauseOnBackground() const;
    void SetRequestConfiguration(RequestConfiguration config);
    RequestConfiguration requestConfiguration() const;
    // `onComplete` runs on the network thread once the server answered (or failed to).
    void Initialize(std::function<void(bool ok)> onComplete);
    // Runs `action` on the main loop.
    void ExecuteInUpdate(std::function<void()> action);

    std::shared_ptr<BannerView> CreateBannerView(std::string unitId, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> CreateInterstitialAd(std::string unitId);
    std::shared_ptr<RewardedAd> CreateRewardedAd(std::string unitId);

    const std::shared_ptr<AdServerLink>& link() const { return link_; }

  private:
    std::shared_ptr<AdServerLink> link_;
    mutable std::mutex mutex_;
    bool pauseOnBackground_ = false;
    RequestConfiguration config_;
};

}  // namespace bp::ads
