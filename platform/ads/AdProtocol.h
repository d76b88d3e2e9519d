// The ad-serving protocol both ad networks speak (documented in docs/ads.md): ad
// requests are GETs with a query string, replies are small JSON documents validated here
// before anything else reads them, creatives carry a PNG picture fetched separately.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/Bitmap.h"

namespace bp::ads {

// Where an ad network's layer finds its server. Every address is a setting.
struct AdEndpoint {
    std::string serverUrl;  // "https://ads.example.net" (no trailing slash); empty: no ads
    std::string caFile;     // extra trust anchor for a server with its own certificate
    long connectTimeoutMs = 3000;
    long totalTimeoutMs = 5000;
};

// A video creative's movement: its picture holds the scene and, beside it, a part that
// moves over the scene while the video plays (the bus driving into its bay). Picture
// pixels, y down; the part's top-left goes from `from` to `to` in the scene's own
// coordinates, and stays inside the scene all the way.
struct CreativeMotion {
    int scene[4] = {0, 0, 0, 0};   // x, y, w, h of the scene in the picture
    int sprite[4] = {0, 0, 0, 0};  // x, y, w, h of the moving part in the picture
    int from[2] = {0, 0}, to[2] = {0, 0};
};

struct Creative {
    std::string id;
    std::string format;  // banner, rect, interstitial, rewarded, video, rewardedVideo
    std::string headline, body, cta;
    std::string imageUrl;        // path on the ad server, or empty
    uint32_t background = 0;     // 0xRRGGBB
    uint32_t accent = 0xFFC107;  // 0xRRGGBB
    float closeDelay = 0.f;      // seconds before a full-screen ad can be closed
    float duration = 0.f;        // seconds of a video to watch for its reward
    BitmapPtr image;             // decoded off the main thread; null without one
    std::optional<CreativeMotion> motion;
};

struct AdReply {
    bool fill = false;
    Creative creative;
};

inline constexpr size_t kMaxAdReplyBytes = 16 * 1024;
inline constexpr size_t kMaxCreativeImageBytes = 512 * 1024;
inline constexpr int kMaxCreativeImageSide = 2048;

// Validates a reply; nullopt with `error` naming the field when it is not one.
std::optional<AdReply> parseAdReply(std::string_view text, std::string& error);
// Whether a creative's motion fits the picture it came with (true without a motion).
bool motionFitsPicture(const Creative& creative, std::string& error);
// PNG into RGBA; null with `error` when it is not a picture or is too big.
BitmapPtr decodeCreativeImage(std::string_view bytes, std::string& error);
// "a=1&b=x%20y" from ordered pairs.
std::string encodeQuery(const std::vector<std::pair<std::string, std::string>>& params);
// A path on the server joined to its base; false for paths that try to leave it.
bool joinServerPath(const std::string& serverUrl, std::string_view path, std::string& out);
// The event report body: {"id":..,"event":..}.
std::string eventReport(const std::string& creativeId, std::string_view event);

}  // namespace bp::ads
