// Tessellation of the 2D commands into one vertex list with batches per texture and clip.
#include "render/Draw2D.h"

#include <algorithm>
#include <cmath>

namespace bp {

// Rectangles that only touch count as not overlapping and give a zero size, which the drawing
// calls test for. (0, 0, 10, 10) with (6, 4, 10, 10) gives (6, 4, 4, 6).
Rect2D Rect2D::intersect(const Rect2D& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0.f, 0.f};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The top entry already includes its parents, so applying that one alone is enough.
Vec2 Draw2D::xf(Vec2 p) const {
    if (xforms_.empty()) return p;
    return xforms_.back().m * p + xforms_.back().t;
}

// Colours use straight alpha, so opacity scales alpha only and leaves r, g and b alone.
uint32_t Draw2D::tint(Color c) const {
    if (!opacity_.empty()) c.a *= opacity_.back();
    return packRgba8(c);
}

// Makes sure the last batch suits the next shape. Draw order must hold, so only the last batch can
// be extended, never an earlier one.
void Draw2D::beginBatch(const BitmapPtr& texture) {
    bool clipped = !clips_.empty();
    Rect2D clip = clipped ? clips_.back() : Rect2D{};
    if (!batches_.empty()) {
        Batch& b = batches_.back();
        bool sameClip = b.clipped == clipped && (!clipped || (b.clip.x == clip.x && b.clip.y == clip.y &&
                                                              b.clip.w == clip.w && b.clip.h == clip.h));
        // A null texture means the shape needs none, so it can join a textured batch. The mode
        // stored in each vertex tells the two kinds apart, and this saves splitting batches
        // between panels and their icons or text.
        if (sameClip && (b.texture == texture || !texture)) return;
        // An untextured batch can take on the texture of what follows.
        if (sameClip && !b.texture && b.indexCount == 0) {
            b.texture = texture;
            return;
        }
    }
    Batch nb;
    nb.texture = texture;
    nb.clipped = clipped;
    nb.clip = clip;
    // The batch starts where the index list ends now, so this must run before the shape's indices
    // are added.
    nb.firstIndex = uint32_t(indices_.size());
    batches_.push_back(nb);
}

// Every four-cornered shape ends up here. Corners come as bottom left, top left, top right, bottom
// right, and are split into triangles 0-1-2 and 0-2-3. Only positions are transformed; uv and
// params stay in the shape's own units.
void Draw2D::quad(const std::array<Vec2, 4>& pos, const std::array<Vec2, 4>& uv, uint32_t c, uint32_t c2,
                  Vec4 params, int mode, const BitmapPtr& texture) {
    // Nothing would show under an empty clip, so no vertices or batch are spent on it.
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    beginBatch(texture);
    uint32_t base = uint32_t(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({xf(pos[size_t(i)]), uv[size_t(i)], c, c2, params, float(mode)});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + k);
    batches_.back().indexCount += 6;
}

void Draw2D::rect(const Rect2D& r, Color fill) {
    quad({Vec2(r.x, r.y), Vec2(r.x, r.y + r.h), Vec2(r.x + r.w, r.y + r.h), Vec2(r.x + r.w, r.y)},
         {Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(0.f)}, tint(fill), 0, Vec4(0.f), kSolid, nullptr);
}

// Draws one quad: uv holds each corner's offset from the centre, and params holds the half size,
// radius and border width. The rounded outline can then be worked out per pixel instead of from
// extra triangles.
void Draw2D::roundedRect(const Rect2D& r, float radius, Color fill, float borderWidth, Color border) {
    if (r.w <= 0 || r.h <= 0) return;
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    // Limits the radius to half the shorter side: a 100 x 20 rectangle asked for radius 50 gets 10
    // and becomes a pill.
    radius = Clamp(radius, 0.f, std::min(hw, hh));
    // One pixel of margin so the anti-aliased edge is not cut by the quad.
    const float m = 1.f;
    Vec2 c = r.center();
    std::array<Vec2, 4> pos = {c + Vec2(-hw - m, -hh - m), c + Vec2(-hw - m, hh + m),
                               c + Vec2(hw + m, hh + m), c + Vec2(hw + m, -hh - m)};
    std::array<Vec2, 4> uv = {Vec2(-hw - m, -hh - m), Vec2(-hw - m, hh + m), Vec2(hw + m, hh + m),
                              Vec2(hw + m, -hh - m)};
    quad(pos, uv, tint(fill), tint(border), Vec4(hw, hh, radius, std::max(0.f, borderWidth)), kRounded,
         nullptr);
}

// Takes the same layout as roundedRect, with the blur in the last parameter. Any offset from the
// casting shape must already be in r.
void Draw2D::shadow(const Rect2D& r, float radius, float blur, Color c) {
    if (r.w <= 0 || r.h <= 0) return;
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    radius = Clamp(radius, 0.f, std::min(hw, hh));
    blur = std::max(blur, 0.5f);
    // The quad grows by the blur plus a pixel, or the soft edge would be cut off.
    float m = blur + 1.f;
    Vec2 ctr = r.center();
    std::array<Vec2, 4> uv = {Vec2(-hw - m, -hh - m), Vec2(-hw - m, hh + m), Vec2(hw + m, hh + m),
                              Vec2(hw + m, -hh - m)};
    std::array<Vec2, 4> pos;
    for (size_t i = 0; i < 4; ++i) pos[i] = ctr + uv[i];
    quad(pos, uv, tint(c), 0, Vec4(hw, hh, radius, blur), kShadow, nullptr);
}

void Draw2D::circle(Vec2 center, float radius, Color fill, float borderWidth, Color border) {
    roundedRect(Rect2D::centered(center, Vec2(2 * radius)), radius, fill, borderWidth, border);
}

// A line is a rounded rectangle laid along its own direction, with a radius of half its width for
// round ends.
void Draw2D::line(Vec2 a, Vec2 b, float width, Color c) {
    Vec2 d = b - a;
    float len = glm::length(d);
    // Also guards the division by len below.
    if (len < 1e-4f || width <= 0) return;
    Vec2 dir = d / len, nrm(-dir.y, dir.x);
    float hw = len * 0.5f + width * 0.5f, hh = width * 0.5f, m = 1.f;
    Vec2 mid = (a + b) * 0.5f;
    std::array<Vec2, 4> uv = {Vec2(-hw - m, -hh - m), Vec2(-hw - m, hh + m), Vec2(hw + m, hh + m),
                              Vec2(hw + m, -hh - m)};
    std::array<Vec2, 4> pos;
    for (size_t i = 0; i < 4; ++i) pos[i] = mid + dir * uv[i].x + nrm * uv[i].y;
    quad(pos, uv, tint(c), 0, Vec4(hw, hh, hh, 0.f), kRounded, nullptr);
}

// Fans out from the first point, which is right only for convex outlines. Five points give
// triangles 0-1-2, 0-2-3 and 0-3-4.
void Draw2D::convexPolygon(const std::vector<Vec2>& pts, Color fill) {
    if (pts.size() < 3) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    beginBatch(nullptr);
    uint32_t base = uint32_t(vertices_.size()), c = tint(fill);
    for (Vec2 p : pts) vertices_.push_back({xf(p), Vec2(0.f), c, 0, Vec4(0.f), float(kSolid)});
    for (uint32_t i = 1; i + 1 < pts.size(); ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
        batches_.back().indexCount += 3;
    }
}

void Draw2D::image(const Rect2D& rIn, const Sprite& s, Color t, bool preserveAspect) {
    Rect2D r = rIn;
    if (preserveAspect && s.bitmap) {
        Vec2 ps = s.pixelSize();
        if (ps.x > 0 && ps.y > 0) {
            // The smaller ratio fits the whole picture inside: 100 x 50 in a 60 x 60 box gives
            // 0.6, so 60 x 30, centred.
            float k = std::min(r.w / ps.x, r.h / ps.y);
            r = Rect2D::centered(r.center(), ps * k);
        }
    }
    imageQuad({Vec2(r.x, r.y), Vec2(r.x, r.y + r.h), Vec2(r.x + r.w, r.y + r.h), Vec2(r.x + r.w, r.y)}, s, t);
}

void Draw2D::imageQuad(const std::array<Vec2, 4>& c, const Sprite& s, Color t) {
    const Vec4& u = s.uv;
    // v grows downwards while screen y grows upwards, so the bottom corners take the larger v,
    // u.w. A sprite without a bitmap draws as a plain rectangle in the tint colour.
    quad(c, {Vec2(u.x, u.w), Vec2(u.x, u.y), Vec2(u.z, u.y), Vec2(u.z, u.w)}, tint(t), 0, Vec4(0.f),
         s.bitmap ? kTextured : kSolid, s.bitmap);
}

// Cuts the sprite into a 3 x 3 grid: corners keep their size, edges stretch one way and the centre
// both ways. Without borders it is a plain image.
void Draw2D::image9(const Rect2D& r, const Sprite& s, Color t, float borderScale) {
    if (!s.bitmap || s.border == Vec4(0.f)) return image(r, s, t);
    Vec2 ps = s.pixelSize();
    // Borders in screen pixels, shrunk together when the rectangle is too small for them.
    float l = s.border.x * borderScale, b = s.border.y * borderScale, rr = s.border.z * borderScale,
          tp = s.border.w * borderScale;
    // Borders of 20 + 20 in a width of 30 give kx = 0.75, so each becomes 15 and the middle column
    // has no width.
    float kx = (l + rr) > r.w ? r.w / (l + rr) : 1.f, ky = (b + tp) > r.h ? r.h / (b + tp) : 1.f;
    l *= kx, rr *= kx, b *= ky, tp *= ky;
    float xs[4] = {r.x, r.x + l, r.x + r.w - rr, r.x + r.w};
    float ys[4] = {r.y, r.y + b, r.y + r.h - tp, r.y + r.h};
    const Vec4& u = s.uv;
    float du = (u.z - u.x) / ps.x, dv = (u.w - u.y) / ps.y;  // uv per bitmap pixel (v grows downwards)
    // Uses the unshrunk border, so a squeezed corner still shows its whole artwork.
    float us[4] = {u.x, u.x + s.border.x * du, u.z - s.border.z * du, u.z};
    float vs[4] = {u.w, u.w - s.border.y * dv, u.y + s.border.w * dv, u.y};  // bottom to top
    uint32_t c = tint(t);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Skips cells without area, such as the middle ones when the borders fill the
            // rectangle.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            quad({Vec2(xs[i], ys[j]), Vec2(xs[i], ys[j + 1]), Vec2(xs[i + 1], ys[j + 1]),
                  Vec2(xs[i + 1], ys[j])},
                 {Vec2(us[i], vs[j]), Vec2(us[i], vs[j + 1]), Vec2(us[i + 1], vs[j + 1]),
                  Vec2(us[i + 1], vs[j])},
                 c, 0, Vec4(0.f), kTextured, s.bitmap);
        }
}

// Lays out the lines, places the block in the box by style.align, then adds one quad per visible
// glyph. Glyph measures are for the bake size, and k scales them to the wanted size.
void Draw2D::glyphRun(const Font& font, float size, std::string_view utf8, const Rect2D& box,
                      const TextStyle& style, Vec2 offset, uint32_t color, uint32_t color2, float outlinePx,
                      float softness) {
    float k = size / font.bakeSize();
    auto lines = font.layoutLines(size, utf8, style.wrap ? box.w : 0.f);
    float lh = font.lineHeight(size) * style.lineSpacing;
    float blockH = float(lines.size() - 1) * lh + font.ascent(size) + font.descent(size);
    // align.y runs from 0 at the bottom to 1 at the top. A 40 high block in a 100 high box at y 0
    // has its top at 40, 70 or 100 for 0, 0.5 or 1.
    float top = box.y + (box.h - blockH) * style.align.y + blockH;
    float baseline = top - font.ascent(size);
    BitmapPtr atlas = font.atlas();
    Vec4 params(k, outlinePx, softness, 2.f * font.sdfSpread());
    for (const auto& line : lines) {
        float x = box.x + (box.w - line.width) * style.align.x;
        const auto& cps = line.codepoints;
        for (size_t i = 0; i < cps.size(); ++i) {
            const Font::Glyph& g = font.glyph(cps[i]);
            if (!g.blank) {
                Vec2 p0 = Vec2(x, baseline) + g.offset * k + offset;
                Vec2 p1 = p0 + g.extent * k;
                quad({Vec2(p0.x, p0.y), Vec2(p0.x, p1.y), Vec2(p1.x, p1.y), Vec2(p1.x, p0.y)},
                     {Vec2(g.uv.x, g.uv.w), Vec2(g.uv.x, g.uv.y), Vec2(g.uv.z, g.uv.y), Vec2(g.uv.z, g.uv.w)},
                     color, color2, params, kSdfText, atlas);
            }
            // Blank glyphs draw nothing but still move the pen. The next codepoint is passed too,
            // or 0 at the end of a line.
            x += font.advance(cps[i], i + 1 < cps.size() ? cps[i + 1] : 0, size);
        }
        // y grows upwards, so the next line has a lower baseline.
        baseline -= lh;
    }
}

void Draw2D::text(const Font& font, float size, std::string_view utf8, const Rect2D& box,
                  const TextStyle& style) {
    if (size <= 0 || utf8.empty()) return;
    float outline = std::max(0.f, style.outlineWidth);
    if (style.shadow) {
        uint32_t sc = tint(style.shadowColor);
        // The shadow goes first so that the text covers it. Passing its colour for both fill and
        // outline makes it one flat silhouette, outline included.
        glyphRun(font, size, utf8, box, style, style.shadowOffset, sc, sc, outline,
                 std::max(1.f, style.shadowSoftness));
    }
    glyphRun(font, size, utf8, box, style, Vec2(0.f), tint(style.color), tint(style.outlineColor), outline,
             1.f);
}

void Draw2D::textAt(const Font& font, float size, std::string_view utf8, Vec2 baseline, Color color) {
    TextStyle st;
    st.color = color;
    st.align = Vec2(0.f, 1.f);
    // The box's top edge sits one ascent above the wanted baseline. With align.y at 1, glyphRun
    // subtracts that ascent again and lands exactly on baseline.y.
    Rect2D box{baseline.x, baseline.y + font.ascent(size) - 1e4f, 1e4f, 1e4f};
    text(font, size, utf8, box, st);
}

// Intersecting with the parent means a nested clip can only shrink the visible area. The current
// transform is not applied to r.
void Draw2D::pushClip(const Rect2D& r) {
    clips_.push_back(clips_.empty() ? r : clips_.back().intersect(r));
}
void Draw2D::popClip() {
    // A pop without a matching push is ignored; the other two stacks do the same.
    if (!clips_.empty()) clips_.pop_back();
}

// Scales first, then rotates, both about the pivot, which stays in place. With pivot (10, 0) and
// 90 degrees, the point (12, 0) goes to (10, 2).
void Draw2D::pushTransform(Vec2 pivot, float degreesCcw, Vec2 scale) {
    float a = degreesCcw * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    glm::mat2 rs = glm::mat2(c, s, -s, c) * glm::mat2(scale.x, 0.f, 0.f, scale.y);
    Xf local{rs, pivot - rs * pivot};
    if (xforms_.empty()) {
        xforms_.push_back(local);
    } else {
        const Xf& p = xforms_.back();
        // Applies the local transform first and the parent's after it: p.m * (local.m * v +
        // local.t) + p.t, multiplied out.
        xforms_.push_back({p.m * local.m, p.m * local.t + p.t});
    }
}
void Draw2D::popTransform() {
    if (!xforms_.empty()) xforms_.pop_back();
}

void Draw2D::pushOpacity(float alpha) {
    // Stores the running product, so 0.5 inside 0.5 gives 0.25 and a pop restores the outer value.
    opacity_.push_back(Clamp01(alpha) * (opacity_.empty() ? 1.f : opacity_.back()));
}
void Draw2D::popOpacity() {
    if (!opacity_.empty()) opacity_.pop_back();
}

// Empties the stacks as well as the geometry, so a push left open cannot affect the next list.
// Dropping the batches also releases their hold on the bitmaps.
void Draw2D::clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clips_.clear();
    xforms_.clear();
    opacity_.clear();
}

}  // namespace bp
