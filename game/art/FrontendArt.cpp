/*
 * Draws the front end's pictures pixel by pixel and registers them as named sprites. Each register
 * function calls ensure, which skips names already in bp::Icons and otherwise runs paintPicture,
 * which picks a painter by name. The painters put a Paint over a bitmap and build the scene back
 * to front, so the order of the calls decides what covers what. Sizes are fractions of the
 * picture's height, so a scene keeps its proportions at other resolutions. Variation comes from an
 * integer hash, so a picture comes out the same on each run.
 */
#include "game/art/FrontendArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "render/Icons.h"
#include "render/Sprite.h"

namespace frontend {

namespace {

using bp::Bitmap;
using bp::Color;

// Splits 0xRRGGBB into channels from 0 to 1 and takes alpha separately: 0xFF6A3D gives 255/255,
// 106/255 and 61/255.
Color hex(uint32_t rgb, float a = 1.f) {
    return Color(float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f,
                 float(rgb & 0xFF) / 255.f, a);
}

// Blends alpha along with colour. The clamp matters to gradients, because shape also samples a
// pixel or so outside the box, where t falls below 0 or above 1.
Color mix(Color a, Color b, float t) {
    return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

// A painter in picture units: (0, 0) top-left, (1, 1) bottom-right scaled by height so
// shapes keep their proportions; x runs to width / height.
class Paint {
  public:
    // Keeps a reference, so the bitmap must outlive the painter. The height is the number of
    // pixels per picture unit on both axes.
    explicit Paint(Bitmap& b) : b_(b), s_(float(b.height())) {}
    float aspect() const { return float(b_.width()) / float(b_.height()); }

    // Source-over of colour `c` with coverage from a signed distance (picture units, < 0 inside).
    void shape(const std::function<float(float, float)>& sdf, float x0, float y0, float x1, float y1,
               const std::function<Color(float, float)>& color) {
        // The box limits the work and must enclose the shape, since pixels beyond it are never
        // tested. One extra pixel on each side leaves room for the soft edge, and clipping to the
        // bitmap lets callers pass boxes that run past the picture.
        int px0 = std::max(0, int(std::floor(x0 * s_)) - 1), py0 = std::max(0, int(std::floor(y0 * s_)) - 1);
        int px1 = std::min(b_.width() - 1, int(std::ceil(x1 * s_)) + 1);
        int py1 = std::min(b_.height() - 1, int(std::ceil(y1 * s_)) + 1);
        for (int y = py0; y <= py1; ++y)
            for (int x = px0; x <= px1; ++x) {
                // Samples at the pixel's centre, hence the half.
                float u = (float(x) + 0.5f) / s_, v = (float(y) + 0.5f) / s_;
                // Turns the distance into pixels and spreads the edge over one pixel: a centre
                // right on the outline gets 0.5, half a pixel inside gets 1, half a pixel outside
                // gets 0. This holds only if the sdf returns true distances in picture units.
                float cover = std::clamp(0.5f - sdf(u, v) * s_, 0.f, 1.f);
                if (cover <= 0.f) continue;
                Color c = color(u, v);
                // Coverage scales alpha alone; the colour stays unmultiplied, as blend expects.
                c.w *= cover;
                blend(x, y, c);
            }
    }
    void shape(const std::function<float(float, float)>& sdf, float x0, float y0, float x1, float y1,
               Color c) {
        shape(sdf, x0, y0, x1, y1, [c](float, float) { return c; });
    }

    // Keep r to at most half the shorter side, or the corner arcs no longer join the sides
    // smoothly.
    void rect(float x0, float y0, float x1, float y1, float r, Color c) {
        shape([=](float u, float v) { return roundedBox(u, v, x0, y0, x1, y1, r); }, x0, y0, x1, y1, c);
    }
    // The colour follows v from y0 to y1; the lower limit on the height avoids dividing by zero
    // for a flat box.
    void rectGradient(float x0, float y0, float x1, float y1, float r, Color top, Color bottom) {
        shape([=](float u, float v) { return roundedBox(u, v, x0, y0, x1, y1, r); }, x0, y0, x1, y1,
              [=](float, float v) { return mix(top, bottom, (v - y0) / std::max(1e-4f, y1 - y0)); });
    }
    void circle(float cx, float cy, float r, Color c) {
        shape([=](float u, float v) { return std::hypot(u - cx, v - cy) - r; }, cx - r, cy - r, cx + r,
              cy + r, c);
    }
    // A band of full width w centred on radius r, so it reaches w / 2 to either side of the
    // circle.
    void ring(float cx, float cy, float r, float w, Color c) {
        shape([=](float u, float v) { return std::abs(std::hypot(u - cx, v - cy) - r) - w * 0.5f; },
              cx - r - w, cy - r - w, cx + r + w, cy + r + w, c);
    }
    // A thick segment with round ends.
    void line(float ax, float ay, float bx, float by, float w, Color c) {
        shape(
            [=](float u, float v) {
                // Projects the point onto the segment and measures from the nearest spot. Clamping
                // t to the end points is what rounds the ends, and the small floor under the
                // squared length turns a segment of no length into a dot.
                float px = u - ax, py = v - ay, dx = bx - ax, dy = by - ay;
                float t = std::clamp((px * dx + py * dy) / std::max(1e-8f, dx * dx + dy * dy), 0.f, 1.f);
                return std::hypot(px - dx * t, py - dy * t) - w * 0.5f;
            },
            std::min(ax, bx) - w, std::min(ay, by) - w, std::max(ax, bx) + w, std::max(ay, by) + w, c);
    }
    // Overwrites each pixel instead of blending, so it has to come before any other shape.
    // Dividing by height - 1 makes the last row exactly the bottom colour.
    void gradient(Color top, Color bottom) {
        for (int y = 0; y < b_.height(); ++y) {
            Color c = mix(top, bottom, float(y) / float(std::max(1, b_.height() - 1)));
            for (int x = 0; x < b_.width(); ++x) b_.set(x, y, c);
        }
    }
    // Pastes a white icon tinted `c`, centred at (cx, cy), `size` picture units across.
    void icon(std::string_view name, float cx, float cy, float size, Color c) {
        int px = std::max(1, int(size * s_));
        Bitmap ic = bp::Icons::render(name, px);
        // An icon that renders empty is left out and the rest of the picture is still painted.
        if (ic.empty()) return;
        int ox = int(cx * s_) - px / 2, oy = int(cy * s_) - px / 2;
        for (int y = 0; y < ic.height(); ++y)
            for (int x = 0; x < ic.width(); ++x) {
                int bx = ox + x, by = oy + y;
                // blend does no bounds check, so parts of the icon hanging over the edge are
                // dropped here.
                if (bx < 0 || by < 0 || bx >= b_.width() || by >= b_.height()) continue;
                Color s = ic.get(x, y);
                // Multiplying by the tint turns white into c and scales the icon's own alpha by
                // c's.
                blend(bx, by, Color(c.x * s.x, c.y * s.y, c.z * s.z, c.w * s.w));
            }
    }

    // Signed distance to a rounded box: shrink the half-sizes by r, measure to that inner box,
    // then subtract r. The hypot part handles points outside the inner box, the min part those
    // within. For a box from 0 to 1 with r = 0.2, the centre gives 0 - 0.3 - 0.2 = -0.5, its
    // distance to the sides. Static so that painters can use it in their own sdfs.
    static float roundedBox(float u, float v, float x0, float y0, float x1, float y1, float r) {
        float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
        float qx = std::abs(u - cx) - hx, qy = std::abs(v - cy) - hy;
        return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
    }

  private:
    // Source-over with unmultiplied colours, so the weighted sum is divided by the resulting
    // alpha. White at 0.5 over a clear pixel stays white with alpha 0.5; without the division it
    // would turn grey and leave dark fringes on transparent pictures. The early return also
    // prevents dividing by zero when both are clear.
    void blend(int x, int y, Color c) {
        Color d = b_.get(x, y);
        float a = c.w + d.w * (1.f - c.w);
        if (a <= 0.f) return;
        Color out = (Color(c.x, c.y, c.z, 0.f) * c.w + Color(d.x, d.y, d.z, 0.f) * d.w * (1.f - c.w)) / a;
        out.w = a;
        b_.set(x, y, out);
    }
    Bitmap& b_;
    float s_;
};

// Deterministic pseudo-random numbers for windows and skylines.
float hash(int i) {
    // Unsigned arithmetic lets the multiplications wrap without undefined behaviour. The low 16
    // bits give a value from 0 to 1, both ends included; hash(0) is 0.
    uint32_t x = uint32_t(i) * 2654435761u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return float(x & 0xFFFF) / 65535.f;
}

// Lays buildings side by side from just off the left edge until the picture's width is filled.
// Paint the ground after it, because each building reaches 0.01 below baseY.
void skyline(Paint& p, float baseY, float maxH, Color body, Color window, Color lit, float litShare,
             int seed) {
    float x = -0.02f;
    int i = 0;
    while (x < p.aspect()) {
        // Widths run from 0.08 to 0.18, so x always advances and the loop ends. Stepping the index
        // by 3 keeps one building's width and height draws apart from those of the others.
        float w = 0.08f + 0.1f * hash(seed + i * 3);
        float h = maxH * (0.35f + 0.65f * hash(seed + i * 3 + 1));
        p.rect(x, baseY - h, x + w, baseY + 0.01f, 0.006f, body);
        for (float wy = baseY - h + 0.025f; wy < baseY - 0.03f; wy += 0.035f)
            for (float wx = x + 0.015f; wx < x + w - 0.02f; wx += 0.03f) {
                // The window's position and the seed decide whether it is lit, so the pattern is
                // fixed; litShare is roughly the fraction that comes out lit.
                bool on = hash(int(wx * 997.f) + int(wy * 613.f) + seed) < litShare;
                p.rect(wx, wy, wx + 0.014f, wy + 0.018f, 0.002f, on ? lit : window);
            }
        x += w + 0.01f;
        ++i;
    }
}

// A city bus seen from the side, `len` picture units long with its left end at x0 and
// wheels on the ground line y.
void sideBus(Paint& p, float x0, float ground, float len) {
    // All parts scale with len. With ground 0.86 and len 1, as on the title picture, the body runs
    // from 0.49 down to 0.79.
    const float h = len * 0.3f, top = ground - len * 0.07f - h, bot = ground - len * 0.07f;
    const float x1 = x0 + len;
    p.shape(
        [=](float u, float v) {
            // A ratio, not a distance: -1 at the centre, 0 on the ellipse, positive outside. The
            // half-width is 0.55 len, within the 0.6 len the box allows on each side.
            return std::hypot((u - (x0 + x1) * 0.5f) / (len * 0.55f), (v - ground) / (len * 0.025f)) - 1.f;
        },
        x0 - len * 0.1f, ground - len * 0.05f, x1 + len * 0.1f, ground + len * 0.05f,
        hex(0x000000, 0.22f));  // shadow
    p.rectGradient(x0, top, x1, bot, len * 0.035f, hex(0xFFC93C), hex(0xF5A300));
    p.rect(x0 + len * 0.01f, top - len * 0.012f, x1 - len * 0.08f, top + len * 0.02f, len * 0.015f,
           hex(0xFFD866));
    // Windows: a glass band with pillars, and the windscreen at the front (right).
    float wy0 = top + h * 0.14f, wy1 = top + h * 0.5f;
    // This dark band goes down first. The panes are 0.11 len wide at steps of 0.13 len, so the
    // 0.02 len left between them shows as pillars.
    p.rect(x0 + len * 0.035f, wy0, x1 - len * 0.02f, wy1, len * 0.012f, hex(0x24405E));
    for (int i = 0; i < 5; ++i) {
        float wx = x0 + len * (0.05f + 0.13f * float(i));
        p.rectGradient(wx, wy0 + h * 0.03f, wx + len * 0.11f, wy1 - h * 0.03f, len * 0.008f, hex(0x8FD3FF),
                       hex(0x3E7FB8));
        p.line(wx + len * 0.02f, wy1 - h * 0.06f, wx + len * 0.06f, wy0 + h * 0.06f, len * 0.006f,
               hex(0xFFFFFF, 0.45f));
    }
    p.rectGradient(x1 - len * 0.14f, wy0 + h * 0.03f, x1 - len * 0.03f, bot - h * 0.32f, len * 0.01f,
                   hex(0x8FD3FF), hex(0x3E7FB8));
    // Door under the front, livery stripes, lamps, mirror.
    p.rect(x1 - len * 0.27f, wy0 + h * 0.02f, x1 - len * 0.17f, bot - h * 0.04f, len * 0.008f, hex(0x2B4A6B));
    p.line(x1 - len * 0.22f, wy0 + h * 0.06f, x1 - len * 0.22f, bot - h * 0.08f, len * 0.004f, hex(0x9CC7EA));
    // The stripes stop 0.28 len from the front, just short of the door, which begins at 0.27 len.
    p.rect(x0, wy1 + h * 0.1f, x1 - len * 0.28f, wy1 + h * 0.2f, 0.f, hex(0x1E5BD8));
    p.rect(x0, wy1 + h * 0.22f, x1 - len * 0.28f, wy1 + h * 0.27f, 0.f, hex(0xE53935));
    p.rect(x1 - len * 0.02f, bot - h * 0.22f, x1 + len * 0.003f, bot - h * 0.1f, len * 0.006f, hex(0xFFF6C8));
    p.rect(x0 - len * 0.003f, bot - h * 0.22f, x0 + len * 0.015f, bot - h * 0.1f, len * 0.005f,
           hex(0xE53935));
    p.rect(x0 - len * 0.005f, bot - h * 0.06f, x1 + len * 0.005f, bot + len * 0.004f, len * 0.008f,
           hex(0x2E3238));
    // Route sign above the windscreen.
    p.rect(x1 - len * 0.13f, top + h * 0.02f, x1 - len * 0.035f, top + h * 0.11f, len * 0.005f,
           hex(0x1B1B1B));
    p.rect(x1 - len * 0.12f, top + h * 0.04f, x1 - len * 0.045f, top + h * 0.09f, len * 0.003f,
           hex(0xFF9F1C));
    for (float wx : {x0 + len * 0.2f, x1 - len * 0.2f}) {
        float r = len * 0.062f;
        // Concentric discs from largest to smallest; in the reverse order the arch would hide the
        // wheel.
        p.circle(wx, bot, r * 1.22f, hex(0x2E3238));
        p.circle(wx, bot, r, hex(0x25272B));
        p.circle(wx, bot, r * 0.55f, hex(0xD5D9DE));
        p.circle(wx, bot, r * 0.2f, hex(0x8A9099));
    }
}

Bitmap paintStudioLogo(int w, int h) {
    // Starts fully clear, so the area around the badge's rounded corners stays transparent.
    Bitmap b(w, h, Color(0.f));
    Paint p(b);
    float cx = p.aspect() * 0.5f;
    p.circle(cx, 0.5f, 0.47f, hex(0xFFFFFF, 0.0f));
    p.shape(
        [&](float u, float v) { return Paint::roundedBox(u, v, cx - 0.44f, 0.06f, cx + 0.44f, 0.94f, 0.2f); },
        cx - 0.44f, 0.06f, cx + 0.44f, 0.94f,
        [&](float, float v) { return mix(hex(0xFFB347), hex(0xFF6A3D), v); });
    // A road winding up the badge, its centre line, and a lantern glowing at its end.
    p.line(cx - 0.3f, 0.9f, cx - 0.05f, 0.62f, 0.16f, hex(0x3B3F47));
    p.line(cx - 0.05f, 0.62f, cx + 0.2f, 0.48f, 0.13f, hex(0x3B3F47));
    p.line(cx + 0.2f, 0.48f, cx + 0.05f, 0.34f, 0.1f, hex(0x3B3F47));
    // The same three segments again, much thinner. They come after all the asphalt, because the
    // round end of a later road segment would otherwise cover the line at the bends.
    p.line(cx - 0.3f, 0.9f, cx - 0.05f, 0.62f, 0.015f, hex(0xFFFFFF, 0.9f));
    p.line(cx - 0.05f, 0.62f, cx + 0.2f, 0.48f, 0.013f, hex(0xFFFFFF, 0.9f));
    p.line(cx + 0.2f, 0.48f, cx + 0.05f, 0.34f, 0.01f, hex(0xFFFFFF, 0.9f));
    // The halo goes under the lantern, so it tints only the surroundings.
    p.circle(cx + 0.02f, 0.22f, 0.12f, hex(0xFFF3B0, 0.35f));
    p.rect(cx - 0.01f, 0.12f, cx + 0.05f, 0.14f, 0.01f, hex(0x3B2A1A));
    p.rect(cx - 0.03f, 0.14f, cx + 0.07f, 0.29f, 0.025f, hex(0xFFF3B0));
    p.rect(cx - 0.04f, 0.28f, cx + 0.08f, 0.31f, 0.01f, hex(0x3B2A1A));
    p.line(cx + 0.02f, 0.31f, cx + 0.02f, 0.34f, 0.012f, hex(0x3B2A1A));
    return b;
}

Bitmap paintTitleBus(int w, int h) {
    Bitmap b(w, h);
    Paint p(b);
    p.gradient(hex(0x4FB3F6), hex(0xBFE8FF));
    float a = p.aspect();
    p.circle(a * 0.82f, 0.2f, 0.12f, hex(0xFFF4B8, 0.5f));
    p.circle(a * 0.82f, 0.2f, 0.08f, hex(0xFFE066));
    for (int i = 0; i < 4; ++i) {
        float cx = a * (0.12f + 0.24f * float(i)), cy = 0.12f + 0.05f * hash(i);
        p.circle(cx, cy, 0.05f, hex(0xFFFFFF, 0.9f));
        p.circle(cx + 0.05f, cy + 0.01f, 0.04f, hex(0xFFFFFF, 0.9f));
        p.circle(cx - 0.05f, cy + 0.015f, 0.035f, hex(0xFFFFFF, 0.9f));
    }
    // The paler, taller skyline is the distant one; the nearer, darker row overlaps it. Different
    // seeds stop the two from repeating each other.
    skyline(p, 0.7f, 0.4f, hex(0xB7C4D6), hex(0xDCE6F2), hex(0xFFFFFF), 0.2f, 7);
    skyline(p, 0.72f, 0.25f, hex(0x8FA3BC), hex(0xB9C8DA), hex(0xE8F1FA), 0.2f, 31);
    // The ground boxes run past the picture on the left, right and bottom, so their softened edges
    // fall out of view.
    p.rect(-0.1f, 0.7f, a + 0.1f, 0.76f, 0.f, hex(0xC9CED6));  // pavement
    p.rect(-0.1f, 0.76f, a + 0.1f, 1.1f, 0.f, hex(0x4A4F58));  // road
    for (float x = 0.f; x < a; x += 0.2f) p.rect(x, 0.9f, x + 0.11f, 0.92f, 0.005f, hex(0xFFFFFF, 0.85f));
    // Half the bus length left of the middle centres it: at 960 by 540 the aspect is 1.78, so it
    // spans 0.39 to 1.39.
    sideBus(p, a * 0.5f - 0.5f, 0.86f, 1.0f);
    return b;
}

// 0 paints a sunny day, 1 a sunset and any other value a harbour at night. Each branch begins with
// a gradient that fills the whole bitmap.
Bitmap paintMode(int which, int w, int h) {
    Bitmap b(w, h);
    Paint p(b);
    float a = p.aspect();
    if (which == 0) {
        p.gradient(hex(0x5CC2FF), hex(0xCFEFFF));
        p.circle(a * 0.78f, 0.22f, 0.1f, hex(0xFFE066));
        skyline(p, 0.72f, 0.45f, hex(0xE8D9C0), hex(0xA8C8E8), hex(0xFFFFFF), 0.1f, 3);
        p.rect(-0.1f, 0.72f, a + 0.1f, 1.1f, 0.f, hex(0x6CC24A));
        // Covers the lower part of the grass, leaving a green strip from 0.72 to 0.8.
        p.rect(-0.1f, 0.8f, a + 0.1f, 1.1f, 0.f, hex(0x5A5F68));
    } else if (which == 1) {
        p.gradient(hex(0x6A3D9A), hex(0xFF9E5E));
        p.circle(a * 0.25f, 0.62f, 0.14f, hex(0xFFB36B, 0.9f));
        skyline(p, 0.76f, 0.62f, hex(0x2E3A59), hex(0x44557A), hex(0xFFD27A), 0.45f, 11);
        p.rect(-0.1f, 0.76f, a + 0.1f, 1.1f, 0.f, hex(0x3A3F4A));
    } else {
        p.gradient(hex(0x0B1733), hex(0x23406E));
        for (int i = 0; i < 40; ++i)
            p.circle(a * hash(i * 5), 0.5f * hash(i * 5 + 1), 0.004f, hex(0xFFFFFF, 0.8f));
        // Index steps of 5 give each star its own pair of draws, and the factor 0.5 above keeps
        // them in the upper half of the sky.
        p.circle(a * 0.8f, 0.18f, 0.07f, hex(0xF4F1DE));
        // Cranes and stacked containers.
        for (int c = 0; c < 2; ++c) {
            float x = a * (0.2f + 0.45f * float(c));
            p.line(x, 0.78f, x, 0.3f, 0.025f, hex(0xE0A23A));
            p.line(x - 0.1f, 0.32f, x + 0.32f, 0.32f, 0.02f, hex(0xE0A23A));
            p.line(x + 0.2f, 0.32f, x + 0.2f, 0.5f, 0.005f, hex(0xC8CCD2));
            p.circle(x, 0.3f, 0.012f, hex(0xFF4D4D));
        }
        const uint32_t box[] = {0xC0392B, 0x2E86C1, 0x27AE60, 0xD68910, 0x7D3C98};
        for (int i = 0; i < 10; ++i) {
            // Two rows of five: i % 5 is the column and i / 5 the row, so the tops lie at 0.70 and
            // 0.62. Stepping the colours by 3 gives the order 0, 3, 1, 4, 2, which the second row
            // repeats.
            float x = 0.05f + float(i % 5) * 0.17f * a / 1.f, y = 0.78f - float(i / 5 + 1) * 0.08f;
            p.rect(x, y, x + 0.16f, y + 0.075f, 0.006f, hex(box[(i * 3) % 5]));
        }
        // Painted after the cranes to hide the round ends of their masts, which reach below 0.78.
        p.rect(-0.1f, 0.78f, a + 0.1f, 1.1f, 0.f, hex(0x1F2633));
        for (float x = 0.05f; x < a; x += 0.3f) p.circle(x, 0.9f, 0.05f, hex(0xFFD27A, 0.25f));
    }
    return b;
}

// 0 is an open level, 1 a failed one and any other value a locked one. The failed face runs from
// white to light grey so that a tint sets its hue while the shading survives.
Bitmap paintCell(int which, int w, int h) {
    Bitmap b(w, h, Color(0.f));
    Paint p(b);
    float a = p.aspect();
    const Color top = which == 0 ? hex(0x6EDC5F) : which == 1 ? hex(0xFFFFFF) : hex(0x9A8F86);
    const Color bottom = which == 0 ? hex(0x2E9E3A) : which == 1 ? hex(0xC8C8C8) : hex(0x6E625A);
    p.rect(0.03f, 0.07f, a - 0.03f, 0.99f, 0.16f, mix(bottom, hex(0x000000), 0.35f));  // lip
    // The face ends at 0.93 and the darker shape beneath at 0.99, so a strip of 0.06 shows below
    // it as a raised edge.
    p.rectGradient(0.03f, 0.02f, a - 0.03f, 0.93f, 0.16f, top, bottom);
    p.rect(0.09f, 0.07f, a - 0.09f, 0.4f, 0.12f, hex(0xFFFFFF, 0.22f));  // gloss
    if (which == 2) p.icon("lock", a * 0.5f, 0.48f, 0.5f, hex(0xFFFFFF, 0.9f));
    if (which == 1) {
        // A retry mark in the top corner, so a failed level reads without its red: the
        // restart arrow, light on a black badge (the cell is tinted, and black stays
        // black under any tint), and dark stripes across the face.
        const float period = 0.2f;
        p.shape(
            [=](float u, float v) {
                // u + v is constant along a diagonal, so t counts periods across the stripes. A
                // stripe fills the middle 0.4 of each period: u + v = 0.1 gives t = 0.5 and -0.04,
                // inside; u + v = 0.2 gives t = 1 and 0.06, outside.
                const float t = (u + v) / period;
                const float stripe = (std::abs(t - std::floor(t) - 0.5f) - 0.2f) * period;
                // The larger of two distances is their intersection, which keeps the stripes
                // within the rounded face.
                return std::max(Paint::roundedBox(u, v, 0.03f, 0.02f, a - 0.03f, 0.93f, 0.16f), stripe);
            },
            0.f, 0.f, a, 1.f, hex(0x000000, 0.14f));
        // With a radius of 0.2, the badge just touches the top and right edges of the picture.
        const float cx = a - 0.2f, cy = 0.2f;
        p.circle(cx, cy, 0.2f, hex(0x000000, 0.88f));
        p.icon("restart", cx, cy, 0.3f, hex(0xFFFFFF));
    }
    return b;
}

// A phone held sideways and tipped, with a motion arc over it: white, to be tinted.
Bitmap paintTiltPhone(int w, int h) {
    Bitmap b(w, h, Color(0.f));
    Paint p(b);
    const float cx = p.aspect() * 0.5f, cy = 0.58f, ang = -0.35f;
    const float c = std::cos(ang), sn = std::sin(ang);
    // Turns the sample point rather than the box, which keeps distances true and the edges smooth.
    // The box appears turned the opposite way to ang, so with y pointing down the phone's right
    // end sits lower.
    auto rotated = [=](float x0, float y0, float x1, float y1, float r) {
        return [=](float u, float v) {
            float du = u - cx, dv = v - cy;
            float ru = du * c - dv * sn + cx, rv = du * sn + dv * c + cy;
            return Paint::roundedBox(ru, rv, x0, y0, x1, y1, r);
        };
    };
    // The turned corners leave the upright box, so the whole picture is scanned.
    p.shape(rotated(cx - 0.36f, cy - 0.2f, cx + 0.36f, cy + 0.2f, 0.07f), 0.f, 0.f, p.aspect(), 1.f,
            hex(0xFFFFFF));
    // The screen is cut out so the tint of the button shows through.
    const auto screen = rotated(cx - 0.28f, cy - 0.13f, cx + 0.28f, cy + 0.13f, 0.03f);
    // Blending can only add paint, so the hole is made by scaling alpha down with the same edge
    // coverage that shape uses. It must follow the phone body, which would otherwise fill the hole
    // again.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            float u = (float(x) + 0.5f) / float(h), v = (float(y) + 0.5f) / float(h);
            float cover = std::clamp(0.5f - screen(u, v) * float(h), 0.f, 1.f);
            if (cover <= 0.f) continue;
            Color k = b.get(x, y);
            k.w *= 1.f - cover;
            b.set(x, y, k);
        }
    // A full circle of radius 0.72 around a point low in the picture; the box's lower limit of 0.3
    // leaves only its top as the arc.
    p.shape([=](float u, float v) { return std::abs(std::hypot(u - cx, v - 0.95f) - 0.72f) - 0.025f; }, 0.f,
            0.f, p.aspect(), 0.3f, hex(0xFFFFFF));
    // Arrow heads at both ends of the arc.
    p.circle(cx - 0.44f, 0.3f, 0.045f, hex(0xFFFFFF));
    p.circle(cx + 0.44f, 0.3f, 0.045f, hex(0xFFFFFF));
    return b;
}

}  // namespace

// An unknown name gives an empty bitmap, so a new picture needs an entry here as well as a
// register call.
Bitmap paintPicture(std::string_view name, int width, int height) {
    if (name == "studio_logo") return paintStudioLogo(width, height);
    if (name == "title_bus") return paintTitleBus(width, height);
    if (name == "mode_classic") return paintMode(0, width, height);
    if (name == "mode_modern") return paintMode(1, width, height);
    if (name == "mode_challenge") return paintMode(2, width, height);
    if (name == "tilt_phone") return paintTiltPhone(width, height);
    if (name == "level_open") return paintCell(0, width, height);
    if (name == "level_failed") return paintCell(1, width, height);
    if (name == "level_locked") return paintCell(2, width, height);
    return {};
}

namespace {

// A sprite already registered under the name is kept, so repeated calls paint nothing new and an
// earlier registration takes precedence. The name has to be one paintPicture knows, or an empty
// bitmap is registered.
void ensure(const char* name, int w, int h) {
    if (bp::Icons::find(name)) return;
    bp::Sprite s;
    s.bitmap = std::make_shared<const Bitmap>(paintPicture(name, w, h));
    bp::Icons::registerSprite(name, s);
}

}  // namespace

void registerStudioArt() {
    ensure("studio_logo", 360, 360);
}

void registerSettingsArt() {
    ensure("tilt_phone", 128, 128);
}

// Includes the two smaller sets; calling those earlier does no harm, since ensure skips what is
// already there.
void registerFrontendArt() {
    registerStudioArt();
    registerSettingsArt();
    ensure("title_bus", 960, 540);
    for (const char* m : {"mode_classic", "mode_modern", "mode_challenge"}) ensure(m, 480, 300);
    // The locked and failed cells draw the "lock" and "restart" icons while being painted, so
    // those must be renderable by now; the finished bitmap is not repainted later.
    for (const char* c : {"level_open", "level_failed", "level_locked"}) ensure(c, 128, 128);
}

}  // namespace frontend
