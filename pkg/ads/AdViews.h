// Draws what the ad networks put on the stage, in the game's own interface: banners
// and the medium rectangle at their anchor positions, a full-screen interstitial whose
// close button appears after the creative's delay, and the rewarded video as an
// animated card with a countdown that ends in the reward (or is skipped). It lives on
// the ad manager's object, kept across scene loads, above every other canvas. Taps on
// a view reach the network as clicks. The clock is real time, so a paused game does not
// stop a video.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class GameObject;
class Text;
class Image;
}  // namespace bp

namespace bp::ads {
struct FullScreenAd;
}

namespace TarvoPkg {

class AdViews : public bp::Component {
    BP_COMPONENT_NOCOPY(AdViews)
    BP_OPS(AdViews, BP_OP(AdViews, CloseFullScreen), BP_OP(AdViews, ClickFullScreen),
           BP_OP(AdViews, ClickBanner), BP_OP(AdViews, ClickRect))
  public:
    static constexpr int kSortOrder = 200;

    void Awake() override;
    void LateUpdate() override;

    // Buttons: close (or skip) the full-screen ad, tap its call to action, tap a banner.
    void CloseFullScreen();
    void ClickFullScreen();
    void ClickBanner();
    void ClickRect();

    // Seconds the current full-screen ad has been on screen.
    float shownFor() const { return shownFor_; }

  private:
    void build();
    void syncBanners();
    void syncFullScreen();
    void syncMotion(bp::GameObject& card, const bp::ads::FullScreenAd& ad);
    bp::Ref<bp::GameObject> canvas_, banner_, rect_, full_;
    unsigned long presentation_ = 0;
    float shownFor_ = 0.f;
};

}  // namespace TarvoPkg
