// The reference ad server's creatives: house ads for the game's own modes and levels.
// The pictures are painted here, pixel by pixel, and served as PNG; the words travel as
// creative metadata and are set by the game's own fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace adserver {

struct Campaign {
    std::string id;  // stable: creative ids are "<format>-<campaign>"
    std::string headline, body, cta;
    uint32_t sky, ground, accent;  // 0xRRGGBB
    int theme;                     // 0 day, 1 evening, 2 night
};

const std::vector<Campaign>& campaigns();

// Where a video's bus sits in its picture and how it drives over the scene: the scene is
// painted without it on top, the bus alone on a clear strip below (picture pixels).
struct VideoMotion {
    int scene[4], sprite[4], from[2], to[2];
};
bool isVideoFormat(const std::string& format);
VideoMotion videoMotion();

// The picture for a format ("banner", "rect", "interstitial", "rewarded", "video",
// "rewardedVideo") and campaign as PNG bytes; empty for an unknown campaign.
std::string creativePng(const std::string& format, const Campaign& c);

}  // namespace adserver
