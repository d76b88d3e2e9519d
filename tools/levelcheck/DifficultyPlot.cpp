#include "tools/levelcheck/DifficultyPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/Bitmap.h"
#include "render/Font.h"

namespace levelcheck {

namespace {

using bp::Bitmap;
using bp::Color;

constexpr int kW = 960, kH = 440;
constexpr int kLeft = 60, kRight = 20, kTop = 40, kBottom = 50;

void fillRect(Bitmap& b, int x0, int y0, int x1, int y1, Color c) {
    for (int y = std::max(0, y0); y < std::min(b.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(b.width(), x1); ++x) b.set(x, y, c);
}

void dot(Bitmap& b, double cx, double cy, double r, Color c) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
        for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x)
            if (x >= 0 && y >= 0 && x < b.width() && y < b.height() && std::hypot(x - cx, y - cy) <= r)
                b.set(x, y, c);
}

// Text from the font's distance-field atlas, sampled at the glyph's scale; y is the baseline.
void text(Bitmap& b, const bp::Font* font, double x, double y, float size, const std::string& s, Color c) {
    if (!font) return;
    const Bitmap& atlas = *font->atlas();
    float scale = size / font->bakeSize();
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = static_cast<unsigned char>(s[i]);
        const bp::Font::Glyph& g = font->glyph(cp);
        if (!g.blank) {
            double qx = x + g.offset.x * scale, qy = y - (g.offset.y + g.extent.y) * scale;
            double qw = g.extent.x * scale, qh = g.extent.y * scale;
            for (int py = static_cast<int>(qy); py < static_cast<int>(qy + qh) + 1; ++py) {
                for (int px = static_cast<int>(qx); px < static_cast<int>(qx + qw) + 1; ++px) {
                    if (px < 0 || py < 0 || px >= b.width() || py >= b.height()) continue;
                    double u = g.uv.x + (g.uv.z - g.uv.x) * ((px + 0.5 - qx) / qw);
                    double v = g.uv.y + (g.uv.w - g.uv.y) * ((py + 0.5 - qy) / qh);
                    if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
                    int ax = static_cast<int>(u * atlas.width()), ay = static_cast<int>(v * atlas.height());
                    float a = atlas.at(ax, ay)[3] / 255.f;
                    float cover = std::clamp((a - 0.5f) * font->sdfSpread() * scale + 0.5f, 0.f, 1.f);
                    if (cover <= 0) continue;
                    Color under = b.get(px, py);
                    b.set(px, py,
                          Color(under.r + (c.r - under.r) * cover, under.g + (c.g - under.g) * cover,
                                under.b + (c.b - under.b) * cover, 1.f));
                }
            }
        }
        uint32_t next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        x += font->advance(cp, next, size);
    }
}

}  // namespace

bool writeDifficultyPlot(const std::vector<PlotPoint>& points, const std::string& path) {
    Bitmap b(kW, kH, Color(1.f, 1.f, 1.f, 1.f));
    const bp::Font* font = bp::Font::builtin(bp::FontFace::Regular).get();
    double maxV = 1;
    for (const auto& p : points) maxV = std::max(maxV, p.value);
    maxV = std::ceil(maxV / 5) * 5;
    const int plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    auto px = [&](double level) { return kLeft + (level + 0.5) / 120.0 * plotW; };
    auto py = [&](double v) { return kTop + plotH - v / maxV * plotH; };

    const Color blockColor[3] = {Color(0.93f, 0.55f, 0.10f, 1.f), Color(0.25f, 0.45f, 0.85f, 1.f),
                                 Color(0.20f, 0.65f, 0.35f, 1.f)};
    const Color grid(0.88f, 0.88f, 0.88f, 1.f), ink(0.15f, 0.15f, 0.15f, 1.f);
    for (double v = 0; v <= maxV + 1e-9; v += 5) {
        int y = static_cast<int>(py(v));
        fillRect(b, kLeft, y, kW - kRight, y + 1, grid);
        char label[16];
        std::snprintf(label, sizeof label, "%.0f", v);
        text(b, font, kLeft - 28, y + 5, 13, label, ink);
    }
    for (int blk = 0; blk <= 3; ++blk) {
        int x = static_cast<int>(px(blk * 40 - 0.5));
        fillRect(b, x, kTop, x + 1, kTop + plotH, Color(0.7f, 0.7f, 0.7f, 1.f));
    }
    const char* names[3] = {"classic", "modern", "challenge"};
    for (int blk = 0; blk < 3; ++blk) {
        text(b, font, px(blk * 40 + 14), kTop - 12, 15, names[blk], blockColor[blk]);
        // Means of the first and last ten levels of the block.
        for (int half = 0; half < 2; ++half) {
            int from = blk * 40 + (half ? 30 : 0);
            double sum = 0;
            int n = 0;
            for (const auto& p : points)
                if (p.level >= from && p.level < from + 10) sum += p.value, ++n;
            if (!n) continue;
            double y = py(sum / n);
            Color c = blockColor[blk];
            fillRect(b, static_cast<int>(px(from - 0.5)), static_cast<int>(y) - 1,
                     static_cast<int>(px(from + 9.5)), static_cast<int>(y) + 2,
                     Color(c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1.f));
        }
    }
    for (const auto& p : points) {
        Color c = blockColor[std::clamp(p.level / 40, 0, 2)];
        dot(b, px(p.level), py(p.value), 3.2, p.passed ? c : Color(0.85f, 0.1f, 0.1f, 1.f));
    }
    fillRect(b, kLeft, kTop + plotH, kW - kRight, kTop + plotH + 1, ink);
    fillRect(b, kLeft, kTop, kLeft + 1, kTop + plotH, ink);
    for (int lv : {0, 20, 40, 60, 80, 100, 119}) {
        char label[16];
        std::snprintf(label, sizeof label, "%d", lv);
        text(b, font, px(lv) - 6, kTop + plotH + 18, 13, label, ink);
    }
    text(b, font, kLeft + plotW / 2 - 40, kH - 10, 14, "level number", ink);
    text(b, font, 8, kTop - 12, 14, "difficulty", ink);
    return b.writePng(path);
}

}  // namespace levelcheck
