// The ad test menu: one button per ad operation of MyAdsManager, a scene reload, the
// rating dialog and a label with the network name of the last reward. It adds no policy:
// every button goes through the manager, so the gate and reachability apply as in the
// game. Opened with busparking --ad-test-menu.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class Text;
}

namespace TarvoPkg {

class Menu : public bp::Component {
    BP_COMPONENT(Menu)
    BP_OPS(Menu, BP_OP(Menu, ShowAdmobBanner), BP_OP(Menu, RequestSmartBanner), BP_OP(Menu, HideAdmobBanner),
           BP_OP(Menu, ShowAdmobRect), BP_OP(Menu, HideAdmobRect), BP_OP(Menu, ShowAdmobInterstitial),
           BP_OP(Menu, ShowAdmobRewarded), BP_OP(Menu, ShowNimboInterstitial), BP_OP(Menu, ShowNimboRewarded),
           BP_OP(Menu, ShowInterstitialAdmobElseNimbo), BP_OP(Menu, ShowInterstitialNimboElseAdmob),
           BP_OP(Menu, ShowRewardedAdmobElseNimbo), BP_OP(Menu, ShowRewardedNimboElseAdmob),
           BP_OP(Menu, Rateus), BP_OP(Menu, Restart))
  public:
    bp::Ref<bp::Text> statusText;

    void OnEnable() override;
    void OnDisable() override;

    void ShowAdmobBanner();
    void RequestSmartBanner();
    void HideAdmobBanner();
    void ShowAdmobRect();
    void HideAdmobRect();
    void ShowAdmobInterstitial();
    void ShowAdmobRewarded();
    void ShowNimboInterstitial();
    void ShowNimboRewarded();
    void ShowInterstitialAdmobElseNimbo();
    void ShowInterstitialNimboElseAdmob();
    void ShowRewardedAdmobElseNimbo();
    void ShowRewardedNimboElseAdmob();
    void Rateus();
    void Restart();

    void GiveEarnedReward(const std::string& networkName);
};

}  // namespace TarvoPkg
