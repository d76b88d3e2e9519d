// The ad manager's display policy as plain rules: which operations the ad gate and the
// network reachability stop, how the fallback operations pick a network, and which
// rendering quality the device memory selects. MyAdsManager applies these; the tests
// check them as one table.
#pragma once

#include <array>
#include <string_view>

namespace TarvoPkg {

enum class AdOp {
    RequestAdmobBanner,
    ShowAdmobBanner,
    HideAdmobBanner,
    ShowAdmobRect,
    HideAdmobRect,
    ShowAdmobInterstitial,
    ShowAdmobRewardedVideo,
    ShowNimboInterstitial,
    ShowNimboRewardedVideo,
    ShowInterstitialAdmobElseNimbo,
    ShowInterstitialNimboElseAdmob,
    ShowRewardedAdmobElseNimbo,
    ShowRewardedNimboElseAdmob,
};

struct AdOpRule {
    AdOp op;
    std::string_view name;
    bool consultsGate;  // a closed gate stops it
    bool needsReach;    // no reachability stops it
};

inline constexpr std::array<AdOpRule, 13> kAdOpRules{{
    {AdOp::RequestAdmobBanner, "RequestAdmobBanner", false, true},
    {AdOp::ShowAdmobBanner, "ShowAdmobBanner", true, true},
    {AdOp::HideAdmobBanner, "HideAdmobBanner", true, true},
    {AdOp::ShowAdmobRect, "ShowAdmobRect", true, true},
    {AdOp::HideAdmobRect, "HideAdmobRect", true, true},
    {AdOp::ShowAdmobInterstitial, "ShowAdmobInterstitial", true, true},
    {AdOp::ShowAdmobRewardedVideo, "ShowAdmobRewardedVideo", true, true},
    {AdOp::ShowNimboInterstitial, "ShowNimboInterstitial", true, true},
    {AdOp::ShowNimboRewardedVideo, "ShowNimboRewardedVideo", true, true},
    {AdOp::ShowInterstitialAdmobElseNimbo, "ShowInterstitialAdmobElseNimbo", true, true},
    {AdOp::ShowInterstitialNimboElseAdmob, "ShowInterstitialNimboElseAdmob", true, true},
    {AdOp::ShowRewardedAdmobElseNimbo, "ShowRewardedAdmobElseNimbo", true, true},
    {AdOp::ShowRewardedNimboElseAdmob, "ShowRewardedNimboElseAdmob", true, true},
}};

const AdOpRule& adOpRule(AdOp op);

// Reachable means carrier data (1) or local network (2).
constexpr bool isReachable(int reachability) {
    return reachability == 1 || reachability == 2;
}

// Whether the operation's steps run under this gate and reachability.
bool adOpAllowed(AdOp op, bool gateClosed, int reachability);

// The fallback operations: the first network when it is ready, else the second when it
// is, else none. The second network's readiness is asked only when the first is not ready.
enum class AdChoice { None, First, Second };
template <class FirstReady, class SecondReady>
AdChoice chooseNetwork(FirstReady&& first, SecondReady&& second) {
    if (first()) return AdChoice::First;
    if (second()) return AdChoice::Second;
    return AdChoice::None;
}

// The rendering quality for the device memory: 1024 MB or less gets the low-memory
// look (level 0, textures at half size), more the normal look (level 1, full textures).
struct QualityChoice {
    int level;
    int textureLimit;
};
constexpr QualityChoice qualityForMemory(int memoryMB) {
    return memoryMB <= 1024 ? QualityChoice{0, 1} : QualityChoice{1, 0};
}

}  // namespace TarvoPkg
