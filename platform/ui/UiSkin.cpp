// The toolkit's panel sprites, shaded in code from a rounded-box distance.
#include "ui/UiSkin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/Icons.h"

namespace bp {

namespace {

constexpr int kMiddle = 4;  // stretchable pixels between the borders
constexpr int kSide = 2 * UiSkin::kRadius + kMiddle;

float sdRoundBox(Vec2 p, Vec2 half, float r) {
    Vec2 q = glm::abs(p) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

// `shade(sd, v)` gives the brightness at a point `sd` pixels from the edge (negative
// inside) and at height v in [0, 1] (0 bottom); coverage comes from the distance.
template <class Shade>
Bitmap drawShape(Vec2 half, float radius, Shade shade) {
    Bitmap b(kSide, kSide, Color(1.f, 1.f, 1.f, 0.f));
    Vec2 c(kSide * 0.5f);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            Vec2 p(float(x) + 0.5f - c.x, c.y - (float(y) + 0.5f));  // y up
            float sd = sdRoundBox(p, half, radius);
            float cov = Clamp01(0.5f - sd);
            if (cov <= 0.f) continue;
            float v = Clamp01((p.y + half.y) / (2.f * half.y));
            float k = Clamp01(shade(sd, v));
            uint8_t* px = b.at(x, y);
            px[0] = px[1] = px[2] = uint8_t(std::lround(k * 255.f));
            px[3] = uint8_t(std::lround(cov * 255.f));
        }
    b.touch();
    return b;
}

Bitmap drawNamed(std::string_view name) {
    const float r = float(UiSkin::kRadius);
    const Vec2 full(kSide * 0.5f - 0.5f);
    if (name == "ui_panel")
        // A card: a bright rim, then a gentle fall from top to bottom.
        return drawShape(full, r, [](float sd, float v) { return sd > -2.5f ? 1.f : 0.86f + 0.1f * v; });
    if (name == "ui_button")
        // Face above a darker lip: the lip is the bottom 10 pixels; a highlight on the
        // upper half; a thin dark line where face meets lip.
        return drawShape(full, r, [](float, float v) {
            float yPx = v * (kSide - 1);
            if (yPx < 9.f) return 0.68f;
            if (yPx < 10.5f) return 0.6f;
            return v > 0.58f ? 1.f : 0.9f + 0.06f * v;
        });
    if (name == "ui_round")
        return drawShape(Vec2(r), r, [](float sd, float v) { return sd > -3.f ? 0.8f : 0.9f + 0.1f * v; });
    if (name == "ui_track")
        // A groove: shadowed along its upper inner edge.
        return drawShape(full, r, [](float sd, float v) {
            float shadow = v > 0.5f ? Clamp01(1.f + sd / 8.f) : 0.f;
            return 0.92f - 0.3f * shadow;
        });
    return {};
}

constexpr std::string_view kNames[] = {"ui_panel", "ui_button", "ui_round", "ui_track"};

}  // namespace

Bitmap UiSkin::draw(std::string_view name) {
    return drawNamed(name);
}

void UiSkin::registerSprites() {
    static bool done = false;
    if (done) return;
    done = true;
    for (std::string_view n : kNames) {
        Sprite s;
        s.bitmap = std::make_shared<Bitmap>(drawNamed(n));
        float b = float(kRadius);
        s.border = Vec4(b, b, b, b);
        Icons::registerSprite(std::string(n), std::move(s));
    }
}

}  // namespace bp
