#include "app/GameAds.h"

#include <cstdlib>

#include "app/Options.h"
#include "core/Log.h"
#include "pkg/ads/AdSystem.h"

#ifndef BP_ASSET_DIR
#define BP_ASSET_DIR "assets"
#endif

std::unique_ptr<TarvoPkg::AdSystem> openGameAds(bp::World& world, const Options& options, std::string& why) {
    TarvoPkg::AdSettings settings;
    const char* env = std::getenv("BUSPARKING_ASSETS");
    const std::string ids = std::string(env && *env ? env : BP_ASSET_DIR) + "/ads/identifiers.json";
    std::string error;
    // Without identifiers the networks use empty units: no ads, but the game plays on.
    if (!TarvoPkg::loadAdSettings(ids, settings, error)) bp::logError("ads: %s", error.c_str());
    if (!options.adSettings.empty() && !TarvoPkg::loadAdSettings(options.adSettings, settings, why))
        return nullptr;
    if (!options.adServer.empty()) settings.useServer(options.adServer);
    TarvoPkg::AdSystemParts parts;
    // --network online/offline: the ads see the same connectivity as the other services.
    if (options.network != "auto")
        parts.reachability = std::make_unique<bp::ScriptedReachability>(options.network == "online" ? 2 : 0);
    return std::make_unique<TarvoPkg::AdSystem>(world, std::move(settings), std::move(parts));
}
