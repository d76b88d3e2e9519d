/*
 * Reads the ad settings from JSON text and lays them over the settings the caller already has.
 * loadAdSettings fetches the file's text and hands it to parseAdSettings, which checks size,
 * syntax and each field in turn and stops at the first bad one with a message. A field that is
 * absent keeps its earlier value.
 */
#include "pkg/ads/AdSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace TarvoPkg {

namespace {

using nlohmann::json;

// An empty string passes, so a file can switch a service off. Otherwise the scheme must be
// lower-case http or https, with no blanks and at most 512 characters.
bool isAddress(const std::string& s) {
    return s.empty() || ((s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0) &&
                         s.find_first_of(" \t\r\n") == std::string::npos && s.size() <= 512);
}

}  // namespace

void AdSettings::useServer(const std::string& base) {
    std::string b = base;
    while (!b.empty() && b.back() == '/') b.pop_back();
    adServer = b;
    alternateAdServer.clear();
    remoteConfig = b.empty() ? "" : b + "/v1/config";
    probePage = b.empty() ? "" : b + "/probe";
}

bool parseAdSettings(const std::string& text, const std::string& source, AdSettings& into,
                     std::string& error) {
    if (text.size() > 64 * 1024) {
        error = source + ": larger than 64 KiB";
        return false;
    }
    // The false argument turns off exceptions: malformed text comes back as a discarded value,
    // tested next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = source + ": not a JSON object";
        return false;
    }
    // All changes go into this copy, which replaces the caller's settings only after the last
    // check has passed.
    AdSettings s = into;
    // A missing key counts as success and leaves out alone. The prefix ptr places the field in the
    // message, as in "/primary/bannerId".
    auto str = [&](const json& obj, const char* key, std::string& out, const std::string& ptr, bool address) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_string() || it->get<std::string>().size() > 512 ||
            (address && !isAddress(it->get<std::string>()))) {
            error = source + ": " + ptr + "/" + key +
                    (address ? " is not an http(s) address" : " is not a string");
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    auto ms = [&](const char* key, long& out) {
        auto it = doc.find(key);
        if (it == doc.end()) return true;
        // The type is tested before the value is read, because get on a string would throw.
        if (!it->is_number_integer() || it->get<long>() < 100 || it->get<long>() > 30000) {
            error = source + ": /" + key + " is not a whole number of milliseconds from 100 to 30000";
            return false;
        }
        out = it->get<long>();
        return true;
    };
    // The common server is applied before the single addresses below, so a file that gives both
    // "server" and "probePage" keeps its own probe page.
    if (auto it = doc.find("server"); it != doc.end()) {
        std::string base;
        if (!str(doc, "server", base, "", true)) return false;
        s.useServer(base);
    }
    if (!str(doc, "adServer", s.adServer, "", true) ||
        !str(doc, "alternateAdServer", s.alternateAdServer, "", true) ||
        !str(doc, "remoteConfig", s.remoteConfig, "", true) ||
        !str(doc, "probePage", s.probePage, "", true) || !str(doc, "caFile", s.caFile, "", false) ||
        !ms("connectTimeoutMs", s.connectTimeoutMs) || !ms("totalTimeoutMs", s.totalTimeoutMs))
        return false;
    if (auto it = doc.find("primary"); it != doc.end()) {
        if (!it->is_object()) {
            error = source + ": /primary is not an object";
            return false;
        }
        AdIdentifiers& i = s.ids;
        const std::string p = "/primary";
        if (!str(*it, "bannerId", i.bannerId, p, false) || !str(*it, "rectId", i.rectId, p, false) ||
            !str(*it, "intersitialId", i.intersitialId, p, false) ||
            !str(*it, "rewardedId", i.rewardedId, p, false) ||
            !str(*it, "bannerIdAlternative", i.bannerIdAlternative, p, false) ||
            !str(*it, "rectIdAlternative", i.rectIdAlternative, p, false) ||
            !str(*it, "testBannerUnit", i.testBannerUnit, p, false) ||
            !str(*it, "testInterstitialUnit", i.testInterstitialUnit, p, false) ||
            !str(*it, "testRewardedUnit", i.testRewardedUnit, p, false) ||
            !str(*it, "testDeviceId", i.testDeviceId, p, false))
            return false;
    }
    if (auto it = doc.find("alternate"); it != doc.end()) {
        if (!it->is_object()) {
            error = source + ": /alternate is not an object";
            return false;
        }
        if (!str(*it, "gameId", s.ids.nimboAdsId, "/alternate", false) ||
            !str(*it, "defaultGameId", s.ids.defaultNimboGameId, "/alternate", false))
            return false;
    }
    into = std::move(s);
    return true;
}

bool loadAdSettings(const std::string& path, AdSettings& into, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // An empty file yields an empty text, which the parser refuses as not a JSON object.
    return parseAdSettings(ss.str(), path, into, error);
}

}  // namespace TarvoPkg
