// CPU rendering of Draw2D triangles with straight-alpha "over" blending.
#include "SoftRaster.h"

#include <algorithm>
#include <cmath>

namespace bp::test {

namespace {

// Red is in the lowest byte and alpha in the highest: 0x80FF0000 is full blue at alpha 128 / 255.
Vec4 unpack(uint32_t c) {
    return Vec4(float(c & 0xFF), float((c >> 8) & 0xFF), float((c >> 16) & 0xFF), float(c >> 24)) / 255.f;
}

// Signed distance from `p` to a box centred on the origin: negative inside, zero on the outline.
// With half size (50, 20) and radius 5, the centre gives -20 and the point (60, 0) gives 10.
float sdRoundBox(Vec2 p, Vec2 half, float r) {
    Vec2 q = glm::abs(p) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

// Needs `a` and `b` to differ, since their difference is the divisor.
float smoothstep(float a, float b, float x) {
    float t = Clamp01((x - a) / (b - a));
    return t * t * (3.f - 2.f * t);
}

Vec4 sample(const Bitmap& b, Vec2 uv) {
    // Bilinear, clamped to the edge.
    float x = uv.x * float(b.width()) - 0.5f, y = uv.y * float(b.height()) - 0.5f;
    // Texel centres lie at half positions, hence the 0.5 taken off above. In a bitmap 4 wide, u
    // 0.5 gives x 1.5: an even mix of texels 1 and 2.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    // Neighbours may fall just outside: u 0 gives column -1, which is read as column 0.
    auto texel = [&](int tx, int ty) {
        return b.get(std::clamp(tx, 0, b.width() - 1), std::clamp(ty, 0, b.height() - 1));
    };
    Vec4 top = glm::mix(texel(x0, y0), texel(x0 + 1, y0), fx);
    Vec4 bottom = glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx);
    return glm::mix(top, bottom, fy);
}

// Colour of one pixel before blending. The meaning of `params` and `uv` depends on the mode; for
// boxes and shadows `uv` is the offset from the centre, with the half size in x and y and the
// corner radius in z.
Vec4 shade(const Draw2D::Vertex& v, Vec2 uv, const Bitmap* tex) {
    Vec4 c = unpack(v.color), c2 = unpack(v.color2);
    const Vec4& p = v.params;
    switch (int(v.mode)) {
        case Draw2D::kTextured:
            return tex ? sample(*tex, uv) * c : c;
        case Draw2D::kRounded: {
            float sd = sdRoundBox(uv, Vec2(p.x, p.y), p.z);
            // Fades over one pixel centred on the outline: full at -0.5, half at 0, nothing at
            // 0.5.
            float cover = Clamp01(0.5f - sd);
            Vec4 out = c;
            // `p.w` is the width of a border inside the outline. With width 4, a distance of -1
            // shows color2, -4 an even mix and -10 the main colour.
            if (p.w > 0.f) out = glm::mix(c2, c, Clamp01(0.5f - (sd + p.w)));
            out.a *= cover;
            return out;
        }
        case Draw2D::kShadow: {
            float sd = sdRoundBox(uv, Vec2(p.x, p.y), p.z);
            c.a *= 1.f - smoothstep(-p.w, p.w, sd);
            return c;
        }
        case Draw2D::kSdfText: {
            if (!tex) return Vec4(0.f);
            float a = sample(*tex, uv).a;
            float dPx = (a - 0.5f) * p.w * p.x;  // + inside, screen pixels
            // Keeps the divisor above zero when no softness is given.
            float soft = std::max(p.z, 1e-3f);
            float fill = Clamp01(dPx / soft + 0.5f);
            if (p.y <= 0.f) return Vec4(Vec3(c), c.a * fill);
            // The outline is the glyph grown outwards by `p.y` pixels; the fill is then mixed over
            // it.
            float line = Clamp01((dPx + p.y) / soft + 0.5f);
            Vec4 out = glm::mix(c2, c, fill);
            out.a = glm::mix(c2.a * line, c.a, fill);
            return out;
        }
        default:
            return c;
    }
}

// Stored colours are not multiplied by alpha, so the weighted sum is divided by the resulting
// alpha. White at alpha 0.5 over opaque black gives 0.5, stored as 128, with alpha still 255.
void blend(uint8_t* dst, Vec4 src) {
    float a = Clamp01(src.a);
    if (a <= 0.f) return;
    float da = dst[3] / 255.f;
    float oa = a + da * (1.f - a);
    for (int i = 0; i < 3; ++i) {
        float d = dst[i] / 255.f;
        float o = oa > 0.f ? (Clamp01(src[i]) * a + d * da * (1.f - a)) / oa : 0.f;
        dst[i] = uint8_t(std::lround(Clamp01(o) * 255.f));
    }
    dst[3] = uint8_t(std::lround(oa * 255.f));
}

// Twice the signed area of the triangle a, b, p. The sign tells on which side of the line from a
// to b the point lies.
float edge(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The two triangles of a shared edge run along it in opposite directions, so deciding by
// direction gives the edge to exactly one of them.
bool owns(Vec2 a, Vec2 b, float area) {
    // Edges of a triangle wound the other way are reversed first, so the rule below does not
    // depend on winding.
    Vec2 d = area > 0.f ? b - a : a - b;
    return d.y > 0.f || (d.y == 0.f && d.x < 0.f);
}

}  // namespace

// Draws batches and triangles in list order, so later ones blend over earlier ones.
void rasterise(const Draw2D& list, Bitmap& target) {
    const auto& vs = list.vertices();
    const auto& is = list.indices();
    const int W = target.width(), H = target.height();
    for (const Draw2D::Batch& batch : list.batches()) {
        Rect2D clip = batch.clipped ? batch.clip : Rect2D{0.f, 0.f, float(W), float(H)};
        const Bitmap* tex = batch.texture.get();
        for (uint32_t k = batch.firstIndex; k + 2 < batch.firstIndex + batch.indexCount; k += 3) {
            const Draw2D::Vertex &v0 = vs[is[k]], &v1 = vs[is[k + 1]], &v2 = vs[is[k + 2]];
            float area = edge(v0.pos, v1.pos, v2.pos);
            // A triangle without area covers no pixel, and the weights below divide by the area.
            if (std::fabs(area) < 1e-8f) continue;
            Vec2 lo = glm::min(glm::min(v0.pos, v1.pos), v2.pos),
                 hi = glm::max(glm::max(v0.pos, v1.pos), v2.pos);
            int x0 = std::max(int(std::floor(std::max(lo.x, clip.x))), 0);
            int x1 = std::min(int(std::ceil(std::min(hi.x, clip.x + clip.w))), W);
            int y0 = std::max(int(std::floor(std::max(lo.y, clip.y))), 0);
            int y1 = std::min(int(std::ceil(std::min(hi.y, clip.y + clip.h))), H);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                    if (!clip.contains(p)) continue;
                    // Dividing by the signed area makes the weights positive inside for either
                    // winding. Each belongs to the vertex opposite its edge, and together they sum
                    // to 1.
                    float w0 = edge(v1.pos, v2.pos, p) / area, w1 = edge(v2.pos, v0.pos, p) / area;
                    float w2 = edge(v0.pos, v1.pos, p) / area;
                    if (w0 < 0.f || w1 < 0.f || w2 < 0.f) continue;
                    // A pixel centre on an edge shared by two triangles is drawn by one of them only.
                    if ((w0 == 0.f && !owns(v1.pos, v2.pos, area)) ||
                        (w1 == 0.f && !owns(v2.pos, v0.pos, area)) ||
                        (w2 == 0.f && !owns(v0.pos, v1.pos, area)))
                        continue;
                    Vec2 uv = v0.uv * w0 + v1.uv * w1 + v2.uv * w2;
                    // Mode, colours and params come from the first vertex alone; only `uv` is
                    // interpolated.
                    Vec4 c = shade(v0, uv, tex);
                    // Draw2D's y grows upwards while the bitmap's rows run downwards, so y 0 goes
                    // to the last row.
                    blend(target.at(x, H - 1 - y), c);
                }
        }
    }
    target.touch();
}

}  // namespace bp::test
