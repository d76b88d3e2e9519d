#include "game/art/GroundArt.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace bp::art {

BitmapPtr asphaltTexture() {
    static BitmapPtr tex = [] {
        const int n = 128;
        auto bm = std::make_shared<Bitmap>(n, n);
        uint32_t s = 0x9E3779B9u;
        auto rnd = [&] {
            s ^= s << 13, s ^= s >> 17, s ^= s << 5;
            return float(s & 0xFFFF) / 65535.f;
        };
        // Value noise on a coarse lattice (wrapping) plus fine grain.
        const int g = 8;
        float lattice[g][g];
        for (auto& row : lattice)
            for (float& v : row) v = rnd();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float fx = float(x) / float(n / g), fy = float(y) / float(n / g);
                int x0 = int(fx) % g, y0 = int(fy) % g, x1 = (x0 + 1) % g, y1 = (y0 + 1) % g;
                float tx = fx - std::floor(fx), ty = fy - std::floor(fy);
                tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
                float v = Lerp(Lerp(lattice[y0][x0], lattice[y0][x1], tx),
                               Lerp(lattice[y1][x0], lattice[y1][x1], tx), ty);
                float grain = rnd();
                float l = 0.86f + 0.08f * v + 0.08f * (grain - 0.5f);
                if (grain > 0.985f) l += 0.12f;  // pale stones
                bm->set(x, y, Color(l, l, l, 1.f));
            }
        return BitmapPtr(bm);
    }();
    return tex;
}

void buildAsphalt(MeshBuilder& b, Vec2 size) {
    b.planarUv(4.f);
    b.color(Color(1.f)).box({0, -0.1f, 0}, {size.x, 0.2f, size.y});
    b.planarUv(0.f);
}

Material asphaltMaterial(Color tint) {
    Material m;
    m.baseColor = tint;
    m.texture = asphaltTexture();
    m.specular = 0.04f;
    m.shininess = 8.f;
    return m;
}

void buildPaintedLine(MeshBuilder& b, const std::vector<Vec2>& pts, float width, bool dashed) {
    if (!dashed) {
        b.stripXZ(pts, width, 0.012f);
        return;
    }
    const float dash = 1.5f, gap = 1.2f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = pts[i], d = pts[i + 1] - pts[i];
        float len = glm::length(d);
        if (len < 1e-4f) continue;
        d /= len;
        for (float t = 0; t < len; t += dash + gap)
            b.stripXZ({a + d * t, a + d * std::min(t + dash, len)}, width, 0.012f);
    }
}

void buildSlotRow(MeshBuilder& b, Vec3 o, int count, Vec2 slot) {
    for (int i = 0; i <= count; ++i) {
        float x = o.x + slot.x * float(i);
        b.stripXZ({{x, o.z}, {x, o.z + slot.y}}, 0.14f, o.y + 0.012f);
    }
    b.stripXZ({{o.x, o.z}, {o.x + slot.x * float(count), o.z}}, 0.14f, o.y + 0.012f);
}

void buildLetterP(MeshBuilder& b, Vec3 c, float h, float stroke) {
    // Letter space: u to the right (+X), v up the letter (+Z); the stem on the left.
    float w = h * 0.62f;
    float left = c.x - w * 0.5f + stroke * 0.5f, bottom = c.z - h * 0.5f,
          top = c.z + h * 0.5f - stroke * 0.5f;
    float bowlR = h * 0.26f, bowlCz = top - bowlR + stroke * 0.0f;
    float bowlX = left + w - stroke - bowlR;
    // Stem.
    b.stripXZ({{left, bottom}, {left, top + stroke * 0.5f}}, stroke, c.y);
    // Bowl: top bar, a half ring, bottom bar.
    b.stripXZ({{left, top}, {bowlX, top}}, stroke, c.y + 0.001f);
    b.stripXZ({{left, top - 2 * bowlR}, {bowlX, top - 2 * bowlR}}, stroke, c.y + 0.001f);
    std::vector<Vec2> arc;
    for (int i = 0; i <= 10; ++i) {
        float a = kPi * 0.5f - kPi * float(i) / 10.f;
        arc.push_back({bowlX + std::cos(a) * bowlR, bowlCz + std::sin(a) * bowlR});
    }
    b.stripXZ(arc, stroke, c.y + 0.002f);
}

void buildParkingBay(MeshBuilder& solid, MeshBuilder& glow, Vec2 size) {
    float hx = size.x * 0.5f, hz = size.y * 0.5f;
    glow.color(Color(1.f));
    glow.stripXZ({{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}}, 0.22f, 0.02f, true);
    // Chevrons at the entry so the open end reads from behind.
    glow.color(Color(0.85f, 0.95f, 1.f, 1.f));
    for (int i = 0; i < 2; ++i) {
        float z = -hz + 1.2f + 0.9f * float(i);
        glow.stripXZ({{-0.7f, z}, {0.f, z + 0.55f}, {0.7f, z}}, 0.16f, 0.021f);
    }
    glow.color(Color(1.f));
    buildLetterP(glow, {0, 0.024f, hz * 0.15f}, std::min(size.y * 0.4f, size.x * 1.3f), 0.36f);
    // Sign at the head of the bay: a post and a plate with the P on both faces, so it
    // reads the right way round from the bay's entry.
    Vec3 post(0, 0, hz + 0.7f);
    solid.color(rgbHex(0x5A6068)).cylinderBetween(post, post + Vec3(0, 2.0f, 0), 0.06f, 8, false);
    solid.color(rgbHex(0x1565C0)).box(post + Vec3(0, 2.55f, 0), {1.1f, 1.1f, 0.08f}, 0.05f);
    // The plate faces -Z (towards the driver); standing the flat letter up with +Z to +Y.
    for (float side : {-1.f, 1.f}) {
        Mat4 m = glm::translate(Mat4(1.f), post + Vec3(0, 2.55f, side * 0.045f));
        if (side > 0)
            m = glm::rotate(m, kPi, Vec3(0, 1, 0));  // the far face, turned to read right from there
        m = glm::rotate(m, -kPi * 0.5f, Vec3(1, 0, 0));
        glow.push(m);
        buildLetterP(glow, {0, 0, 0}, 0.8f, 0.16f);
        glow.pop();
    }
}

void buildBayArrow(MeshBuilder& b, Color color) {
    // Outline in the XZ plane's (x, z), extruded 0.35 m up (the builder extrudes along
    // its Z, so the shape is stood up and laid back down).
    const std::vector<Vec2> arrow = {{0.f, 1.3f},     {1.1f, 0.1f},   {0.45f, 0.1f}, {0.45f, -1.1f},
                                     {-0.45f, -1.1f}, {-0.45f, 0.1f}, {-1.1f, 0.1f}};
    b.pushRotate(90.f, {1, 0, 0});
    b.color(Color(1.f)).extrude(arrow, -0.2f, 0.2f);
    std::vector<Vec2> inner;
    for (Vec2 p : arrow) inner.push_back(p * 0.78f + Vec2(0.f, 0.02f));
    b.color(color).extrude(inner, -0.23f, 0.23f);
    b.pop();
}

Material bayArrowMaterial() {
    Material m;
    m.emissive = Color(1.f);
    m.emissiveStrength = 0.75f;  // reads at night as by day; lit by vertex colour
    m.specular = 0.3f;
    m.fog = false;
    return m;
}

Material bayMaterial(Color color) {
    Material m;
    m.baseColor = color;
    m.emissive = color;
    m.emissiveStrength = 0.9f;
    m.specular = 0.f;
    m.doubleSided = true;
    return m;
}

BitmapPtr lightPoolTexture() {
    static BitmapPtr tex = [] {
        const int n = 128;
        auto bm = std::make_shared<Bitmap>(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                Vec2 d = (Vec2(float(x), float(y)) + 0.5f) / float(n) * 2.f - 1.f;
                // A bell that fades to nothing well before the quad's edge, so a pool
                // never shows its square; brightest in the middle, no plateau.
                float r2 = Clamp01(glm::dot(d, d) / 0.9f);
                float a = (1.f - r2) * (1.f - r2) * (1.f - r2);
                bm->set(x, y, Color(1.f, 1.f, 1.f, a));
            }
        return BitmapPtr(bm);
    }();
    return tex;
}

Material lightPoolMaterial(Color color, float strength) {
    Material m;
    m.baseColor = withAlpha(color, Clamp01(strength));
    m.texture = lightPoolTexture();
    m.unlit = true;
    m.blend = BlendMode::Additive;
    m.specular = 0.f;
    return m;
}

}  // namespace bp::art
