/*
 * Builds street and yard props out of coloured primitives, in metres with the ground at y = 0. The
 * builders append to a MeshBuilder the caller owns and return nothing, so several props can share
 * one mesh. Pushed transforms are popped before returning, so a prop leaves the builder's
 * placement as it found it. Variation comes from a seed through a salted hash rather than a
 * running random state, so call order doesn't matter. The functions at the end supply the
 * surfaces: a cached rib texture and the materials for ribbed and glowing parts.
 */
#include "game/art/PropArt.h"

#include <cmath>
#include <map>

#include "core/Log.h"
#include "game/art/ArtHash.h"
#include "game/art/GroundArt.h"
#include "render/GlowPulse.h"
#include "render/MeshRenderer.h"

namespace bp::art {

namespace {
float hash01(unsigned seed, unsigned salt) {
    // The art:: qualifier is needed: inside this namespace the two-argument function hides the
    // three-argument one. The stream constant gives props their own sequence for a given seed and
    // salt.
    return art::hash01(seed, salt, kPropStream);
}
}  // namespace

void buildCone(MeshBuilder& b, float h) {
    const Color orange = rgbHex(0xFF6A00), white = rgbHex(0xF7F7F7);
    b.color(rgbHex(0x2A2A2E)).box({0, 0.025f, 0}, {0.46f, 0.05f, 0.46f}, 0.03f);
    // Three stacked frusta: orange, a white reflective band, orange to the tip.
    float r0 = 0.19f, r1 = 0.035f;
    // Radius on one straight taper, so neighbouring bands meet without a step. The seams scale
    // with h: at 0.45 h the radius is 0.19 - 0.155 * 0.45 = 0.12 for any height. h must be above
    // about 0.11, or the first band has no height left over the base.
    auto r = [&](float y) { return r0 + (r1 - r0) * (y / h); };
    float y0 = 0.05f, y1 = h * 0.45f, y2 = h * 0.62f;
    b.pushTranslate({0, y0, 0}).color(orange).frustum(r(y0), r(y1), y1 - y0, 12, false, false).pop();
    b.pushTranslate({0, y1, 0}).color(white).frustum(r(y1), r(y2), y2 - y1, 12, false, false).pop();
    b.pushTranslate({0, y2, 0}).color(orange).frustum(r(y2), r1, h - y2, 12, false, true).pop();
}

void buildBarrier(MeshBuilder& b, float length, float height) {
    const Color red = rgbHex(0xE8202A), white = rgbHex(0xF7F7F7);
    float half = length * 0.5f;
    for (float sx : {-1.f, 1.f}) {
        float x = sx * (half - 0.15f);
        for (float sz : {-1.f, 1.f})
            b.color(rgbHex(0x3A3D42))
                .cylinderBetween({x, 0.f, sz * 0.35f}, {x, height - 0.05f, 0.f}, 0.04f, 6, false);
        b.color(rgbHex(0x3A3D42)).box({x, 0.03f, 0}, {0.12f, 0.06f, 0.9f});
    }
    // Diagonal stripes read better than blocks: each stripe a parallelogram panel.
    const int stripes = std::max(4, int(length / 0.25f));
    float w = length / float(stripes), y0 = height - 0.32f, y1 = height;
    for (int i = 0; i < stripes; ++i) {
        float x0 = -half + w * float(i);
        b.color(i % 2 ? white : red);
        std::vector<Vec2> panel = {{x0, y0}, {x0 + w, y0}, {x0 + w, y1}, {x0, y1}};
        b.extrude(panel, -0.04f, 0.04f);
    }
    // The lower rail hangs from the top edge, so heights under 0.61 m would push it into the
    // ground.
    b.color(red).box({0, height - 0.55f, 0}, {length * 0.9f, 0.12f, 0.06f});
}

void buildBollard(MeshBuilder& b, float height) {
    const Color yellow = rgbHex(0xFFD000), black = rgbHex(0x222326);
    float r = 0.11f;
    int bands = 5;
    // The body stops one radius short so that the dome, centred on its end, peaks exactly at
    // height. With an odd band count the top band is yellow like the dome.
    float bodyH = height - r;
    for (int i = 0; i < bands; ++i) {
        float y0 = bodyH * float(i) / float(bands), y1 = bodyH * float(i + 1) / float(bands);
        b.pushTranslate({0, y0, 0})
            .color(i % 2 ? black : yellow)
            .cylinder(r, y1 - y0, 10, false, i == 0)
            .pop();
    }
    b.color(yellow).sphere({0, bodyH, 0}, r, 10, 5, false);
}

void buildCar(MeshBuilder& b, Color paint, unsigned seed) {
    float len = 3.9f + 0.5f * hash01(seed, 1), w = 1.75f, hRoof = 1.45f + 0.1f * hash01(seed, 2);
    float hz = len * 0.5f;
    // Side profile (z forward, y up), extruded across the width.
    std::vector<Vec2> body = {{-hz, 0.3f},        {hz, 0.3f},         {hz, 0.75f},
                              {hz - 0.9f, 0.88f}, {-hz + 0.2f, 0.9f}, {-hz, 0.8f}};
    // The cabin starts at 0.86, below the body's top edge, so the two overlap and leave no gap.
    std::vector<Vec2> cabin = {
        {-hz + 0.35f, 0.86f}, {hz - 1.05f, 0.86f}, {hz - 1.6f, hRoof}, {-hz + 0.6f, hRoof}};
    std::vector<Vec2> glass = {
        {-hz + 0.5f, 0.93f}, {hz - 1.15f, 0.93f}, {hz - 1.62f, hRoof - 0.07f}, {-hz + 0.68f, hRoof - 0.07f}};
    b.pushRotate(-90.f, {0, 1, 0});  // profile x (our z) onto world +Z
    b.color(paint).extrude(body, -w * 0.5f, w * 0.5f);
    b.color(paint).extrude(cabin, -w * 0.46f, w * 0.46f);
    // Slightly wider than the cabin, so the glass stands about 17 mm proud on each side instead of
    // fighting with the paint for the same depth.
    b.color(rgbHex(0x263445)).extrude(glass, -w * 0.47f, w * 0.47f);
    b.pop();
    b.color(rgbHex(0x2B2D31)).box({0, 0.36f, hz + 0.02f}, {w + 0.02f, 0.18f, 0.12f}, 0.04f);
    b.color(rgbHex(0x2B2D31)).box({0, 0.36f, -hz - 0.02f}, {w + 0.02f, 0.18f, 0.12f}, 0.04f);
    for (float sx : {-1.f, 1.f}) {
        b.color(rgbHex(0xFFF3C4)).box({sx * (w * 0.5f - 0.22f), 0.66f, hz + 0.005f}, {0.3f, 0.12f, 0.02f});
        b.color(rgbHex(0xC62828)).box({sx * (w * 0.5f - 0.2f), 0.7f, -hz - 0.005f}, {0.28f, 0.14f, 0.02f});
        for (float z : {hz - 0.8f, -hz + 0.75f}) {
            // The turn lays the cylinder's axis across the car. The centre height equals the tyre
            // radius, 0.32, so the wheels just touch the ground.
            b.pushTranslate({sx * (w * 0.5f - 0.08f), 0.32f, z}).pushRotate(90.f, {0, 0, 1});
            b.pushTranslate({0, -0.11f, 0}).color(rgbHex(0x1E1F22)).cylinder(0.32f, 0.22f, 12, false).pop();
            // The hub is 2 cm longer than the tyre, so it shows 1 cm at both ends.
            b.pushTranslate({0, -0.12f, 0}).color(rgbHex(0xB8BEC6)).cylinder(0.17f, 0.24f, 8, false).pop();
            b.pop().pop();
        }
    }
}

void buildWall(MeshBuilder& b, float length, float height, float thickness) {
    b.color(rgbHex(0xB9B4AA)).box({0, height * 0.5f, 0}, {length, height, thickness});
    b.color(rgbHex(0xD9D5CC)).box({0, height + 0.05f, 0}, {length + 0.06f, 0.1f, thickness + 0.1f}, 0.03f);
    // Expansion joints every couple of metres break the slab up.
    int joints = int(length / 2.f);
    for (int i = 1; i < joints + 1 && joints > 0; ++i) {
        // Joints split the wall into equal bays: 6 m gives 3 joints, at -1.5, 0 and 1.5. Walls
        // under 2 m get none.
        float x = -length * 0.5f + length * float(i) / float(joints + 1);
        b.color(rgbHex(0x8E8A82)).box({x, height * 0.5f, 0}, {0.04f, height, thickness + 0.01f});
    }
}

void buildKerb(MeshBuilder& b, float length, Color a, Color c) {
    // Rounding keeps stones near 1 m while filling the length: 3.4 m becomes 3 stones of 1.13 m.
    int blocks = std::max(1, int(std::round(length / 1.f)));
    float w = length / float(blocks);
    for (int i = 0; i < blocks; ++i) {
        float x = -length * 0.5f + w * (float(i) + 0.5f);
        // Square stones: a lot's rim holds hundreds, and a chamfer nobody sees from the
        // driver's seat quadruples their triangles.
        b.color(i % 2 ? c : a).box({x, 0.08f, 0}, {w - 0.02f, 0.16f, 0.3f});
    }
}

void buildTree(MeshBuilder& b, float height, unsigned seed) {
    b.color(rgbHex(0x7A5230)).frustum(0.16f, 0.1f, height * 0.45f, 7, false);
    Color greens[] = {rgbHex(0x43A047), rgbHex(0x5DBB3F), rgbHex(0x2E8B3E)};
    float y = height * 0.4f;
    for (int i = 0; i < 3; ++i) {
        // Crown balls shrink upwards and overlap. At height 5 the radii are 1.3, 1.0 and 0.7, and
        // the top one ends near 5.26, a little above the nominal height.
        float r = (1.3f - 0.3f * float(i)) * height / 5.f;
        float dx = (hash01(seed, unsigned(10 + i)) - 0.5f) * 0.3f;
        b.color(greens[(seed + unsigned(i)) % 3]).sphere({dx, y + r * 0.7f, -dx}, r, 7, 5, false);
        y += r * 0.9f;
    }
}

void buildLampPost(MeshBuilder& b, MeshBuilder& glow, float height) {
    const Color metal = rgbHex(0x4A5058);
    b.color(metal).frustum(0.16f, 0.16f, 0.3f, 8, false);
    b.color(metal).frustum(0.09f, 0.06f, height, 8, false);
    b.color(metal).cylinderBetween({0, height - 0.1f, 0}, {0, height + 0.05f, 0.9f}, 0.04f, 6, false);
    b.color(metal).box({0, height, 1.05f}, {0.32f, 0.14f, 0.6f}, 0.04f);
    // The lens goes to a separate builder so it can have its own emissive material. It hangs 25 mm
    // below the lamp head.
    glow.color(rgbHex(0xFFE6A8)).box({0, height - 0.08f, 1.05f}, {0.26f, 0.03f, 0.5f});
}

void buildContainer(MeshBuilder& b, Color color, float length, float bevel) {
    float w = 2.44f, h = 2.59f;
    // The corrugation is in the texture (corrugatedMaterial), one rib per 0.6 m: ribs
    // built as geometry shimmered in the distance and cost two hundred triangles each box.
    b.boxUv(0.6f);
    b.color(color).box({0, h * 0.5f, 0}, {w, h, length}, bevel);
    b.color(rgbHex(0x3A3D42)).box({0, h * 0.5f, length * 0.5f + 0.01f}, {w - 0.1f, h - 0.1f, 0.03f});
    // The UV scale is builder state, so it is reset here or later boxes would be tiled too.
    b.boxUv(0.f);
}

BitmapPtr corrugationTexture() {
    static BitmapPtr tex = [] {
        const int n = 64;
        auto bm = std::make_shared<Bitmap>(n, n);
        for (int x = 0; x < n; ++x) {
            // One rib across the middle of the repeat: a shaded flank, a lit crest, a
            // shaded flank. The edges stay white so faces without coordinates (uv 0)
            // draw in their plain colour.
            float u = (float(x) + 0.5f) / float(n);
            // d runs from -1 to 1 across the rib, which covers u from 0.28 to 0.72. Mid-flank, the
            // left side falls to 0.7 and the right to 0.8, which makes the light seem to come from
            // one side.
            float d = (u - 0.5f) / 0.22f;
            float l = 1.f;
            if (std::fabs(d) < 1.f)
                l = 1.f - 0.2f * std::sin(std::fabs(d) * kPi) - 0.1f * (d < 0 ? 1.f : 0.f) +
                    0.06f * std::max(0.f, 1.f - 8.f * std::fabs(d));
            for (int y = 0; y < n; ++y) bm->set(x, y, Color(l, l, l, 1.f));
        }
        return BitmapPtr(bm);
    }();
    return tex;
}

Material corrugatedMaterial(float specular) {
    Material m;
    m.specular = specular;
    m.texture = corrugationTexture();
    return m;
}

Material glowMaterial(Color color, float strength) {
    Material m;
    m.emissive = color;
    m.emissiveStrength = strength;
    m.specular = 0.f;
    return m;
}

}  // namespace bp::art
