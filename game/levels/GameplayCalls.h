// The level's calls out to the ad manager and the analytics service, kept in one place.
// Every ad call is skipped while no ad manager is live (the gameplay scene can run
// without one, as in tests and the --level start); events go to the analytics service
// when one is installed and always to the log, and the last few are kept for the dumps.
#pragma once

#include <string>
#include <vector>

namespace bp {
class World;
}

namespace gameplay {

// ---- ad manager
bool AdManagerLive();
void ShowAdmobBanner();
void HideAdmobBanner();
void ShowAdmobRect();
void HideAdmobRect();
void ShowAdmobInterstitial();
void RateUs();
void ShowRewardedNimboElseAdmob();

// ---- analytics: an event by name only ("level_fail7").
void LogEvent(bp::World& world, const std::string& name);
// Events logged since the previous call (the automation dumps read them).
std::vector<std::string> TakeEvents();

}  // namespace gameplay
