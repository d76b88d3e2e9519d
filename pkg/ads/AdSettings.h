// Where the ad layer's outside services are and which identifiers it uses. Every
// address is a setting: the defaults point at no server, so a player with no settings
// plays without ads and the game never waits on a network. The identifiers (ad units,
// test units, test device, game identifier) come from a settings file too
// (assets/ads/identifiers.json), never from code.
#pragma once

#include <optional>
#include <string>

namespace TarvoPkg {

struct AdIdentifiers {
    // The primary network's units (scene data of GoogleAdMobController).
    std::string bannerId, rectId, intersitialId, rewardedId, bannerIdAlternative, rectIdAlternative;
    // The primary network's published test units, used when a unit is not set.
    std::string testBannerUnit, testInterstitialUnit, testRewardedUnit;
    std::string testDeviceId;  // 32 hex digits
    // The alternate network's game identifier (scene data of NimboAdController) and the
    // built-in default used in test mode when it is empty (7 decimal digits).
    std::string nimboAdsId, defaultNimboGameId;
};

struct AdSettings {
    std::string adServer;           // both networks' server, "http(s)://host:port"
    std::string alternateAdServer;  // empty: the same as adServer
    std::string remoteConfig;       // the remote configuration document's address
    std::string probePage;          // the connectivity probe's page
    std::string caFile;             // extra trust anchor for servers with their own certificate
    long connectTimeoutMs = 3000;
    long totalTimeoutMs = 5000;
    AdIdentifiers ids;

    // Fills the three addresses from one server that serves them all (tools/adserver).
    void useServer(const std::string& base);
};

// Reads a settings file (the format is in docs/ads.md) over `into`; false with `error`
// naming the file and the field when it is not valid (then `into` is unchanged).
bool loadAdSettings(const std::string& path, AdSettings& into, std::string& error);
bool parseAdSettings(const std::string& text, const std::string& source, AdSettings& into,
                     std::string& error);

}  // namespace TarvoPkg
