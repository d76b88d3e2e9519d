/*
 * Draws each house-ad picture in memory and returns it as PNG bytes. creativePng picks the size
 * from the format, paint lays down sky, skyline or sun, ground and bay, bus adds the vehicle, and
 * pngWriter collects the encoded bytes. Everything goes through Canvas::blend, and later shapes
 * cover earlier ones, so the order of drawing calls is the depth order. Video formats get a scene
 * without a bus plus a separate strip holding the bus alone. videoMotion describes that layout
 * from the same constants, so the two must change together.
 */
#include "Creatives.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace adserver {

const std::vector<Campaign>& campaigns() {
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. The values fill Campaign by position, in the order of its fields.
    static const std::vector<Campaign> all = {
        {"modern", "Modern mode", "40 evening courses through the business district.", "Play Modern",
         0x3B2F6B, 0x4A4F5C, 0xFFB300, 1},
        {"challenge", "Challenge mode", "The night port: tight bays between the containers.", "Play at night",
         0x0B1838, 0x2C3440, 0x26C6DA, 2},
        {"classic", "Classic car parks", "Forty daytime lots to master the long bus.", "Drive now", 0x63B3F2,
         0x6E7B83, 0x7CB342, 0},
        {"level16", "Level 16: the square", "Reverse into the bay beside the fountain.", "Try level 16",
         0x7EC8F8, 0x77848C, 0xF4511E, 0},
    };
    return all;
}

namespace {

// RGBA picture, four bytes a pixel, row after row from the top, with colour not premultiplied by
// alpha. It starts opaque white, so a part meant to be transparent has to be cleared first.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 255) {}

    // Paints over what is there; over clear pixels (the video's bus strip) the edges keep
    // their coverage as alpha instead of darkening.
    void blend(int x, int y, uint32_t rgb, float a) {
        // Points outside the picture are dropped, so shapes may hang over its edges. Zero alpha
        // returns here too, which keeps oa above 0 for the division below.
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        a = std::min(a, 1.f);
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        const float c[3] = {float((rgb >> 16) & 255), float((rgb >> 8) & 255), float(rgb & 255)};
        const float da = p[3] / 255.f, oa = a + da * (1 - a);
        // Dividing by oa turns the weighted sum back into a plain colour. Half coverage over a
        // clear pixel gives oa 0.5 and the full paint colour with alpha 128; over an opaque pixel
        // oa is 1 and this is an ordinary mix.
        for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround((c[i] * a + p[i] * da * (1 - a)) / oa));
        p[3] = uint8_t(std::lround(oa * 255));
    }
    // Sets rows y0 up to but not including y1 to transparent black, replacing what was there,
    // which blend cannot do.
    void clear(int y0, int y1) {
        std::fill(px.begin() + std::ptrdiff_t(y0) * w * 4, px.begin() + std::ptrdiff_t(y1) * w * 4,
                  uint8_t(0));
    }
    // y grows downwards (PNG rows), as in every picture file.
    void rect(float x0, float y0, float x1, float y1, uint32_t rgb, float a = 1.f) {
        // Edges are not smoothed: each pixel the rectangle touches gets the full alpha. From 10.4
        // to 12.2 that is pixels 10, 11 and 12, so even a line thinner than a pixel shows.
        for (int y = std::max(0, int(y0)); y < std::min(h, int(std::ceil(y1))); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(w, int(std::ceil(x1))); ++x) blend(x, y, rgb, a);
    }
    void roundRect(float x0, float y0, float x1, float y1, float r, uint32_t rgb, float a = 1.f) {
        for (int y = std::max(0, int(y0)); y < std::min(h, int(std::ceil(y1))); ++y) {
            for (int x = std::max(0, int(x0)); x < std::min(w, int(std::ceil(x1))); ++x) {
                // The nearest point of the inner rectangle, which is the shape shrunk by r on each
                // side. std::clamp needs its bounds in order, so r may be at most half the shorter
                // side.
                const float cx = std::clamp(x + 0.5f, x0 + r, x1 - r),
                            cy = std::clamp(y + 0.5f, y0 + r, y1 - r);
                // Signed distance from the pixel's centre to the outline, negative inside.
                // Coverage falls from 1 to 0 over one pixel across the edge, and a centre right on
                // the outline gets half.
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
                blend(x, y, rgb, a * std::clamp(0.5f - d, 0.f, 1.f));
            }
        }
    }
    void circle(float cx, float cy, float r, uint32_t rgb, float a = 1.f) {
        // With r half the side, the inner rectangle shrinks to the centre point and the rounded
        // square becomes a disc.
        roundRect(cx - r, cy - r, cx + r, cy + r, r, rgb, a);
    }
    void vgradient(uint32_t top, uint32_t bottom, float y0, float y1) {
        for (int y = std::max(0, int(y0)); y < std::min(h, int(y1)); ++y) {
            // The share of the bottom colour, 0 on the first row and just short of 1 on the last.
            // The max keeps a band of no height from dividing by zero.
            const float t = (y - y0) / std::max(1.f, y1 - y0);
            rect(0, float(y), float(w), float(y + 1), top);
            rect(0, float(y), float(w), float(y + 1), bottom, t);
        }
    }
};

// Scales each channel on its own and caps it at 255, so factors above 1 cannot spill into the next
// channel: 0xF2 times 1.25 is 302.5 and becomes 255.
uint32_t shade(uint32_t rgb, float k) {
    auto ch = [&](int s) { return uint32_t(std::clamp(((rgb >> s) & 255) * k, 0.f, 255.f)) << s; };
    return ch(16) | ch(8) | ch(0);
}

// A low-poly bus seen from the side, nose to the right; (x, y) is the top-left corner.
void bus(Canvas& c, float x, float y, float len, uint32_t body) {
    // All measures follow from len. The body is 0.3 len high, but the wheels hang a fifth of that
    // below it, so the drawing needs 0.36 len of height in total.
    const float hgt = len * 0.3f;
    c.roundRect(x + len * 0.02f, y + hgt * 0.9f, x + len * 1.0f, y + hgt * 1.05f, hgt * 0.05f, 0x000000,
                0.25f);
    c.roundRect(x, y, x + len, y + hgt, hgt * 0.12f, body);
    c.rect(x, y + hgt * 0.62f, x + len, y + hgt * 0.7f, 0xFFFFFF, 0.85f);
    const int windows = 6;
    for (int i = 0; i < windows; ++i) {
        const float wx = x + len * (0.05f + i * 0.135f);
        c.roundRect(wx, y + hgt * 0.12f, wx + len * 0.11f, y + hgt * 0.48f, hgt * 0.04f, 0x1E2A38);
        c.rect(wx + len * 0.01f, y + hgt * 0.14f, wx + len * 0.04f, y + hgt * 0.46f, 0xFFFFFF, 0.18f);
    }
    c.roundRect(x + len * 0.88f, y + hgt * 0.1f, x + len * 0.985f, y + hgt * 0.55f, hgt * 0.05f, 0x1E2A38);
    for (float fx : {0.18f, 0.78f}) {
        c.circle(x + len * fx, y + hgt, hgt * 0.2f, 0x202020);
        c.circle(x + len * fx, y + hgt, hgt * 0.09f, 0xB0BEC5);
    }
    c.circle(x + len * 0.975f, y + hgt * 0.78f, hgt * 0.05f, 0xFFF59D);
}

enum class Look { Banner, Still, VideoScene };

uint32_t busColour(const Campaign& k) {
    return k.theme == 2 ? 0x1565C0 : 0xF9A825;
}

// The video's picture: 1024 x 450 (the card's picture shape), then the bus strip.
constexpr int kVideoW = 1024, kVideoH = 450, kVideoBusLen = 480, kVideoStrip = 180;

// W and H are the scene's size, which may be less than the canvas: a video scene fills only the
// upper part.
void paint(Canvas& c, const Campaign& k, Look look, float W, float H) {
    const bool banner = look == Look::Banner;
    const float horizon = H * 0.58f;
    c.vgradient(shade(k.sky, 0.8f), shade(k.sky, 1.25f), 0, horizon);
    if (k.theme == 0) {
        c.circle(W * 0.82f, H * 0.18f, H * 0.09f, 0xFFF59D);
    } else {
        for (int i = 0; i < 24; ++i) {
            // The heights come from a fixed formula, so a campaign gets the same skyline on every
            // run: between 0.12 H and about 0.3 H, for example 0.19 H for i = 1. Blocks are a
            // little narrower than their spacing, which leaves gaps.
            const float bx = W * (i / 24.f), bw = W / 26.f,
                        bh = H * (0.12f + 0.2f * float((i * 37) % 11) / 11.f);
            c.rect(bx, horizon - bh, bx + bw, horizon, shade(k.sky, 0.55f));
            for (float wy = horizon - bh + H * 0.03f; wy < horizon - H * 0.02f; wy += H * 0.05f)
                c.rect(bx + bw * 0.25f, wy, bx + bw * 0.45f, wy + H * 0.02f, 0xFFE082,
                       k.theme == 2 ? 0.9f : 0.6f);
        }
    }
    // Starts on the row where the gradient stopped, since both cut the horizon to a whole number:
    // for H = 576 it is 334.08, the sky ends with row 333 and the ground begins at 334.
    c.rect(0, horizon, W, H, k.ground);
    // The bay: white lines and the accent-coloured target.
    // A banner has its words on the left and its button on the right: a small bus between.
    if (banner) return bus(c, W * 0.47f, H * 0.92f - W * 0.06f, W * 0.2f, busColour(k));
    const float bayX = W * 0.55f, bayW = W * 0.36f;
    c.rect(bayX, horizon + H * 0.08f, bayX + bayW, H * 0.96f, k.accent, 0.35f);
    c.rect(bayX, horizon + H * 0.08f, bayX + W * 0.008f, H * 0.96f, 0xFFFFFF);
    c.rect(bayX + bayW, horizon + H * 0.08f, bayX + bayW + W * 0.008f, H * 0.96f, 0xFFFFFF);
    for (float dx = W * 0.04f; dx < bayX - W * 0.04f; dx += W * 0.08f)
        c.rect(dx, H * 0.86f, dx + W * 0.04f, H * 0.875f, 0xFFFFFF, 0.7f);
    if (look == Look::VideoScene) return;  // the bus drives in over it
    // At most half the width, and bounded by the height for very wide pictures. At 1024 x 576 the
    // width decides and gives 512.
    const float len = std::min(W * 0.5f, H * 1.3f);
    bus(c, W * 0.08f, H * 0.9f - len * 0.3f, len, busColour(k));
}

void pngWriter(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

bool isVideoFormat(const std::string& format) {
    return format == "rewarded" || format == "rewardedVideo" || format == "video";
}

VideoMotion videoMotion() {
    // The bus sits on the lane (its wheels near the scene's foot), enters at the left
    // edge and stops over the bay, whose middle is at 73 % of the width.
    const int busTop = int(kVideoH * 0.9f - kVideoBusLen * 0.3f);
    // With these constants busTop is 261 and endX is 507.
    const int endX = int(kVideoW * 0.73f - kVideoBusLen * 0.5f);
    return {
        {0, 0, kVideoW, kVideoH}, {0, kVideoH, kVideoBusLen + 8, kVideoStrip}, {4, busTop}, {endX, busTop}};
}

std::string creativePng(const std::string& format, const Campaign& c) {
    int w = 1024, h = 576;
    if (format == "banner") w = 640, h = 100;
    if (format == "rect") w = 600, h = 320;
    // 630 rows: the 450 of the scene and 180 for the strip. Formats without a size of their own
    // keep 1024 x 576.
    if (isVideoFormat(format)) h = kVideoH + kVideoStrip;
    Canvas canvas(w, h);
    if (isVideoFormat(format)) {
        paint(canvas, c, Look::VideoScene, float(w), float(kVideoH));
        // The strip is still opaque white here and must be cleared before the bus is drawn, or the
        // bus would carry a white box.
        canvas.clear(kVideoH, h);
        // The 2-pixel margin leaves room for the smoothed edges. The wheels end 172.8 below the
        // bus's top, so they fit in the 180-row strip.
        bus(canvas, 2.f, float(kVideoH) + 2.f, float(kVideoBusLen), busColour(c));
    } else {
        paint(canvas, c, format == "banner" ? Look::Banner : Look::Still, float(w), float(h));
    }
    std::string out;
    // The last argument is the byte length of a row. If encoding fails, the callback is not called
    // and the string stays empty.
    stbi_write_png_to_func(pngWriter, &out, w, h, 4, canvas.px.data(), w * 4);
    return out;
}

}  // namespace adserver
