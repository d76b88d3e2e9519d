#include "game/levels/GameplayCalls.h"

#include <mutex>

#include "core/Log.h"

namespace gameplay {

namespace {

std::mutex gEventsMutex;
std::vector<std::string> gEvents;

}  // namespace

bool AdManagerLive() {
    return false;
}

void ShowAdmobBanner() {
    if (!AdManagerLive()) return;
}
void HideAdmobBanner() {
    if (!AdManagerLive()) return;
}
void ShowAdmobRect() {
    if (!AdManagerLive()) return;
}
void HideAdmobRect() {
    if (!AdManagerLive()) return;
}
void ShowAdmobInterstitial() {
    if (!AdManagerLive()) return;
}
void RateUs() {
    if (!AdManagerLive()) return;
}
void ShowRewardedNimboElseAdmob() {
    if (!AdManagerLive()) return;
}

void LogEvent(bp::World& /*world*/, const std::string& name) {
    bp::Log::get().info("analytics event " + name);
    std::lock_guard lock(gEventsMutex);
    gEvents.push_back(name);
    if (gEvents.size() > 256) gEvents.erase(gEvents.begin());
}

std::vector<std::string> TakeEvents() {
    std::lock_guard lock(gEventsMutex);
    std::vector<std::string> out;
    out.swap(gEvents);
    return out;
}

}  // namespace gameplay
