/*
 * Turns a kind name, a size and a variant number into drawable models built from code, and hangs
 * them on game objects. LevelArt::model finds the kind's recipe, fills in missing sizes and looks
 * in its cache; on a miss the recipe's build function writes into a Parts, whose named builders
 * then become meshes, are stretched to the size if the function asked for it, and are stored as
 * one ArtModel. LevelArt::dress adds a renderer for each part of such a model. LevelArt::dressBay
 * stays outside the recipes and the cache and builds the target bay directly. The theme given to
 * LevelArt reaches the build functions through Ctx and decides colours, lamp strength and whether
 * light pools are added.
 */
#include "game/art/LevelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "core/Log.h"
#include "game/art/ArtHash.h"
#include "game/art/GroundArt.h"
#include "game/art/PropArt.h"
#include "game/art/PropKinds.h"
#include "render/GlowPulse.h"
#include "render/MeshBuilder.h"
#include "render/MeshRenderer.h"

namespace bp::art {

namespace {

// Fixes the stream argument for this code, so callers pass just a seed and a salt. Draws that
// should differ within one model need different salts. The qualified name reaches the
// three-argument function in the enclosing namespace, where the plain name would find this one
// first.
float hash01(unsigned seed, unsigned salt) {
    return art::hash01(seed, salt, kLevelArtStream);
}

// Scales the colour channels and leaves alpha alone. Factors above 1 brighten, and the cap at 1
// keeps light colours in range: 0.9 times 1.2 would be 1.08 and becomes 1.
Color shade(Color c, float k) {
    return Color(glm::min(Vec3(c) * k, Vec3(1.f)), c.a);
}

// ---------------------------------------------------------------- model parts

Material plain(float specular = 0.15f) {
    Material m;
    m.specular = specular;
    return m;
}

// What a builder writes into: named meshes, each with its own way of drawing.
struct Parts {
    // One future mesh with its material and shadow flags. The order of entries matters, because
    // the first one that holds vertices is what fitTo measures.
    struct Entry {
        std::string name;
        MeshBuilder b;
        Material m;
        bool cast = true, receive = true;
    };
    std::deque<Entry> list;  // stable references while builders hold them
    bool fit = false;        // scale everything so the first part's bounds fill the size

    // Finds a part by name or creates it, so a build function can ask for the same part inside a
    // loop and keep filling one mesh. The first request decides the material and the shadow flags;
    // on later requests with that name those arguments are ignored.
    MeshBuilder& add(std::string name, const Material& m, bool cast = true, bool receive = true) {
        for (auto& e : list)
            if (e.name == name) return e.b;
        list.push_back({std::move(name), MeshBuilder{}, m, cast, receive});
        return list.back().b;
    }
};

// What a build function may depend on. The size has already been through resolve, so its
// components are positive as long as the defaults are, and the variant is already reduced below
// the kind's variant count. The look is held by reference, so a Ctx is meant for one build and not
// for keeping.
struct Ctx {
    Vec3 size;
    Theme theme;
    unsigned variant;
    const ThemeLook& look;
    bool lit() const { return look.lampsLit; }
};

MeshBuilder& solid(Parts& p, float specular = 0.15f) {
    return p.add("solid", plain(specular));
}
// Containers: their ribs are the corrugation texture's.
MeshBuilder& corrugated(Parts& p, float specular = 0.2f) {
    return p.add("corrugated", corrugatedMaterial(specular));
}
// Lamps and windows: emissive in their vertex colours; dim when the theme leaves them off.
MeshBuilder& glow(Parts& p, const Ctx& c, float litStrength = 1.6f, float offStrength = 0.18f) {
    // The theme changes the strength and not the geometry, so a lamp's bright face is still
    // modelled by day. Neither casting nor receiving shadows keeps a lamp from darkening itself or
    // the light near it.
    return p.add("glow", glowMaterial(Color(1.f), c.lit() ? litStrength : offStrength), false, false);
}
MeshBuilder& glass(Parts& p) {
    Material m;
    // The low alpha lets the scene show through, and drawing both sides keeps a pane visible from
    // inside the shelter as well as outside. The part casts no shadow, so glass does not throw a
    // dark slab on the ground.
    m.baseColor = Color(1.f, 1.f, 1.f, 0.38f);
    m.blend = BlendMode::Alpha;
    m.specular = 0.7f;
    m.shininess = 64.f;
    m.doubleSided = true;
    return p.add("glass", m, false, true);
}
// Paint and other flat things on the ground: receive shadows, cast none.
MeshBuilder& flat(Parts& p, float specular = 0.1f) {
    return p.add("flat", plain(specular), false, true);
}
// The light a lit lamp throws on the ground (only on lit themes; callers check).
MeshBuilder& pool(Parts& p, Color color, float strength) {
    // Colour and strength count on the first call in a model. Models that lay down several pools
    // pass the same values each time, so their quads share one mesh.
    return p.add("pool", lightPoolMaterial(color, strength), false, false);
}

// Diagonal yellow and black panels along X on the face z = `face` (outward by sign).
void hazardBand(MeshBuilder& b, float length, float y0, float y1, float face, Color a = rgbHex(0xFFC400),
                Color c = rgbHex(0x26272B)) {
    // The slant is how far a panel's top edge is shifted along X. It has to stay below the panel
    // width, since the last panel's top runs from xa + slant to its upright end. A band 0.24 high
    // slants 0.192, while panels are about 0.3 or wider once the length reaches 0.6.
    const float slant = (y1 - y0) * 0.8f;
    int n = std::max(2, int(length / 0.3f));
    // The panels share the length evenly, so no sliver is left at the end. A length of 2 gives
    // int(6.67) = 6 panels of 0.333. There are at least two because the first and the last have
    // shapes of their own.
    float w = length / float(n), x = -length * 0.5f;
    // The sheet is 0.012 thick and grows away from the box on either side, with z0 kept the
    // smaller of the two for the extrusion.
    float z0 = face > 0 ? face : face - 0.012f, z1 = face > 0 ? face + 0.012f : face;
    for (int i = 0; i < n; ++i) {
        float xa = x + w * float(i), xb = xa + w;
        // Inner panels are parallelograms. The first and last each keep one upright edge, so the
        // band ends flush with the box's corners instead of leaning past them.
        std::vector<Vec2> panel;
        if (i == 0)
            panel = {{xa, y0}, {xb, y0}, {xb + slant, y1}, {xa, y1}};
        else if (i == n - 1)
            panel = {{xa, y0}, {xb, y0}, {xb, y1}, {xa + slant, y1}};
        else
            panel = {{xa, y0}, {xb, y0}, {xb + slant, y1}, {xa + slant, y1}};
        b.color(i % 2 ? c : a).extrude(panel, z0, z1);
    }
}

// The band on all four faces of a box of `size` standing on the origin.
void hazardRing(MeshBuilder& b, Vec3 size, float y0, float y1) {
    // The pair of Z faces is drawn directly, and the pair of X faces by turning the same band a
    // quarter round Y. The height in size is not read, which is why barrierPostModel can pass 0
    // for it.
    for (float s : {-1.f, 1.f}) {
        hazardBand(b, size.x, y0, y1, s * size.z * 0.5f);
        b.pushRotate(90.f, {0, 1, 0});
        hazardBand(b, size.z, y0, y1, s * size.x * 0.5f);
        b.pop();
    }
}

// Stripes of a round thing: alternating rings from y0 up.
void bandedRings(MeshBuilder& b, float radius, float y0, float y1, int rings, Color a, Color c,
                 int segments) {
    // The rings divide the height evenly and alternate between the two colours from the bottom up.
    // They are bare sleeves, so the caller gives a radius slightly larger than the body they wrap;
    // at the same radius the two surfaces would flicker.
    float h = (y1 - y0) / float(rings);
    for (int i = 0; i < rings; ++i)
        b.pushTranslate({0, y0 + h * float(i), 0})
            .color(i % 2 ? c : a)
            .cylinder(radius, h, segments, false, false)
            .pop();
}

// ---------------------------------------------------------------- obstacles

void coneModel(Parts& p, const Ctx&) {
    // The cone is built at a fixed height of 0.75 and gets its real size from fitTo, so the asked
    // height does not appear here.
    buildCone(solid(p, 0.3f), 0.75f);
    p.fit = true;
}

void bollardModel(Parts& p, const Ctx& c) {
    // The height is right from the start; the fit afterwards brings the footprint to the asked
    // width and depth.
    buildBollard(solid(p, 0.3f), c.size.y);
    p.fit = true;
}

// Length and height go straight to the builder and nothing is fitted afterwards, so the blinker on
// top keeps its own proportions.
void barrierModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.25f);
    buildBarrier(b, c.size.x, c.size.y);
    if (c.lit()) {
        // A blinker on one end reads from far off at night.
        MeshBuilder& g = glow(p, c, 1.8f);
        // The lamp sits 0.15 in from the +X end. Its dark base fills the first 0.06 above the
        // barrier's top, and the light stands on that from 0.06 to 0.18.
        float x = c.size.x * 0.5f - 0.15f;
        b.color(rgbHex(0x2B2D31)).box({x, c.size.y + 0.03f, 0}, {0.14f, 0.06f, 0.1f});
        g.color(rgbHex(0xFFB300)).box({x, c.size.y + 0.12f, 0}, {0.12f, 0.12f, 0.08f}, 0.02f);
    }
}

void carModel(Parts& p, const Ctx& c) {
    static const Color paints[] = {rgbHex(0xE53935), rgbHex(0x1E88E5), rgbHex(0xF5F5F5), rgbHex(0x43A047),
                                   rgbHex(0xFDD835), rgbHex(0x546E7A), rgbHex(0xFB8C00)};
    MeshBuilder& b = solid(p, 0.5f);
    buildCar(b, paints[c.variant % 7], c.variant);
    p.fit = true;
}

void wallModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.05f);
    // The wall is modelled along X and turned a quarter when Z is the longer side, so the code
    // below deals with one direction. A square footprint stays along X.
    const bool alongZ = c.size.z > c.size.x;
    const float len = std::max(c.size.x, c.size.z), thick = std::min(c.size.x, c.size.z), h = c.size.y;
    if (alongZ) b.pushRotate(90.f, {0, 1, 0});
    const Color concrete = rgbHex(0xCDBEA4), coping = rgbHex(0xE6DDCD), joint = shade(concrete, 0.8f);
    // The body stops at h - 0.08 and the coping starts at h - 0.1, so the two overlap by 0.02 and
    // no gap shows between them.
    b.color(concrete).box({0, (h - 0.08f) * 0.5f, 0}, {len, h - 0.08f, thick});
    b.color(coping).box({0, h - 0.05f, 0}, {len + 0.04f, 0.1f, thick + 0.06f}, 0.02f);
    b.color(shade(concrete, 0.7f)).box({0, 0.04f, 0}, {len + 0.02f, 0.08f, thick + 0.03f});
    if (h > 0.6f)
        for (float s : {-1.f, 1.f}) hazardBand(b, len, h - 0.4f, h - 0.16f, s * thick * 0.5f);
    // About one joint per 2 m, placed so that the sections come out equal. A wall 10 long gets 5
    // joints and 6 sections of 1.67, with the first joint at -3.33; under 2 m there are none.
    int joints = int(len / 2.f);
    for (int i = 1; i <= joints; ++i) {
        float x = -len * 0.5f + len * float(i) / float(joints + 1);
        b.color(joint).box({x, (h - 0.45f) * 0.5f, 0}, {0.04f, h - 0.45f, thick + 0.01f});
    }
    if (alongZ) b.pop();
}

void kerbModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.05f);
    const bool alongZ = c.size.z > c.size.x;
    if (alongZ) b.pushRotate(90.f, {0, 1, 0});
    // The stone is built at the long side's length, so the fit that follows mainly settles its
    // width and height. The turn is already in the vertices by then, which lets the fit compare
    // them with the asked x and z directly.
    buildKerb(b, std::max(c.size.x, c.size.z));
    if (alongZ) b.pop();
    p.fit = true;
}

void containerBox(MeshBuilder& b, Color paint, Vec3 size) {
    // The container's own model is 2.44 x 2.59 along Z; scaled into the given box.
    const bool alongX = size.x > size.z;
    // The length is handed to the container's builder rather than scaled, so its details along
    // that direction are not stretched. Width and height are scaled from the model's own 2.44 and
    // 2.59.
    float len = std::max(size.x, size.z), wide = std::min(size.x, size.z);
    Mat4 m(1.f);
    if (alongX) m = glm::rotate(m, kPi * 0.5f, Vec3(0, 1, 0));
    // The scale is multiplied in after the turn and so acts first, in the container's own axes. In
    // the other order the width factor would stretch a container lying along X in its length.
    m = glm::scale(m, Vec3(wide / 2.44f, size.y / 2.59f, 1.f));
    b.push(m);
    buildContainer(b, paint, len);
    b.pop();
}

void crateBox(MeshBuilder& b, Vec3 s, unsigned variant) {
    const Color wood = variant % 2 ? rgbHex(0xD9A15C) : rgbHex(0xC98B47);
    const Color frame = shade(wood, 0.7f);
    // The frame's thickness follows the smallest side but stops at 0.1: a 0.5 crate gets 0.06 and
    // a 1 m crate would get 0.12 and is held to 0.1. The panels are 0.03 smaller than the box,
    // which sets them 0.015 behind the frame.
    const float t = std::min(0.1f, std::min({s.x, s.y, s.z}) * 0.12f);
    b.color(wood).box({0, s.y * 0.5f, 0}, s - Vec3(0.03f), 0.01f);
    // Moving the posts in by half their thickness puts their outer faces on the asked size instead
    // of past it.
    float hx = s.x * 0.5f - t * 0.5f, hz = s.z * 0.5f - t * 0.5f;
    b.color(frame);
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f}) b.box({sx * hx, s.y * 0.5f, sz * hz}, {t, s.y, t});
    for (float y : {t * 0.5f, s.y - t * 0.5f})
        for (float k : {-1.f, 1.f}) {
            b.box({0, y, k * hz}, {s.x, t, t});
            b.box({k * hx, y, 0}, {t, t, s.z});
        }
    // Diagonal braces on every side.
    for (float k : {-1.f, 1.f}) {
        float zf = k * (s.z * 0.5f - t * 0.2f), xf = k * (s.x * 0.5f - t * 0.2f);
        b.cylinderBetween({-hx, t, zf}, {hx, s.y - t, zf}, t * 0.45f, 4, false);
        b.cylinderBetween({xf, t, -hz}, {xf, s.y - t, hz}, t * 0.45f, 4, false);
    }
}

void blockBox(MeshBuilder& b, Vec3 s) {
    b.color(rgbHex(0xC9BBA2)).box({0, s.y * 0.5f, 0}, s, std::min(0.05f, s.y * 0.1f));
    // Low blocks stay plain. A block 1 high has its band from 0.7 to 0.92, and one 2 high from 1.6
    // to 1.92, where the 0.4 limit takes over from the 30 percent.
    if (s.y > 0.5f) hazardRing(b, s, s.y - std::min(0.4f, s.y * 0.3f), s.y - 0.08f);
}

void boxModel(Parts& p, const Ctx& c) {
    static const Color warm[] = {rgbHex(0xD84315), rgbHex(0xC62828), rgbHex(0xF9A825), rgbHex(0xEF6C00),
                                 rgbHex(0xA1452B)};
    // The proportions pick the model. Something 6 long and 2.6 high becomes a container, a 1.2
    // cube becomes a crate because no side is over 1.6, and a 2 by 1 by 1 box becomes a concrete
    // block. The variant picks a colour in the first two cases and has no effect on the block.
    const Vec3 s = c.size;
    const float longSide = std::max(s.x, s.z);
    if (s.y >= 2.f && longSide >= 4.f)
        containerBox(corrugated(p), warm[c.variant % 5], s);
    else if (std::max(longSide, s.y) <= 1.6f)
        crateBox(solid(p, 0.2f), s, c.variant);
    else
        blockBox(solid(p, 0.2f), s);
}

void drum(MeshBuilder& b, float r, float h, unsigned variant) {
    static const Color paints[] = {rgbHex(0xD32F2F), rgbHex(0xF57C00), rgbHex(0xFBC02D), rgbHex(0xB23A22)};
    const Color paint = paints[variant % 4], rim = shade(paint, 0.72f);
    // The third paint is yellow, on which a near-white band would hardly show, so that drum gets a
    // dark one.
    const Color band = variant % 4 == 2 ? rgbHex(0x2A2B2F) : rgbHex(0xF2F2EE);
    const int seg = 10;
    // The body is drawn at 0.95 of the radius so that the rims at full radius and the hoops at
    // 0.985 stand out from it. The painted band at 0.96 lies just above the body and below the
    // hoops.
    b.pushTranslate({0, 0.03f, 0}).color(paint).cylinder(r * 0.95f, h - 0.06f, seg, true, false).pop();
    b.color(rim).cylinder(r, 0.04f, seg, true, true);
    b.pushTranslate({0, h - 0.04f, 0}).color(rim).cylinder(r, 0.04f, seg, true, true).pop();
    for (float f : {0.33f, 0.66f})
        b.pushTranslate({0, h * f - 0.025f, 0})
            .color(rim)
            .cylinder(r * 0.985f, 0.05f, seg, true, false)
            .pop();
    b.pushTranslate({0, h * 0.42f, 0}).color(band).cylinder(r * 0.96f, h * 0.14f, seg, true, false).pop();
    b.pushTranslate({0, h - 0.045f, 0})
        .color(shade(paint, 0.55f))
        .cylinder(r * 0.9f, 0.04f, seg, false)
        .pop();
    b.pushTranslate({r * 0.5f, h - 0.01f, 0}).color(rgbHex(0x3A3C40)).cylinder(0.04f, 0.03f, 6, false).pop();
}

void pillar(MeshBuilder& b, float r, float h) {
    const Color concrete = rgbHex(0xC3B8A6);
    b.color(concrete).cylinder(r, h - 0.1f, 12, false);
    b.pushTranslate({0, h - 0.1f, 0}).color(shade(concrete, 1.1f)).cylinder(r * 1.08f, 0.1f, 12, false).pop();
    // The warning rings cover the lower 1.2, or half of a short pillar. A pillar 3 high gets six
    // rings of 0.2. The extra one percent of radius keeps them clear of the concrete.
    bandedRings(b, r * 1.01f, 0.f, std::min(1.2f, h * 0.5f), 6, rgbHex(0xFFC400), rgbHex(0x26272B), 12);
}

void cylinderModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.35f);
    float r = c.size.x * 0.5f;
    // Up to 1.6 high it is a drum, above that a pillar. Both are round with the radius taken from
    // x, so z matters just for the oval case below.
    if (c.size.y <= 1.6f)
        drum(b, r, c.size.y, c.variant);
    else
        pillar(b, r, c.size.y);
    if (std::fabs(c.size.z - c.size.x) > 1e-3f) p.fit = true;  // an oval: squash it to the footprint
}

// The lifting barrier's arm: red and white along +X from the hinge, a counterweight behind.
void barrierArmModel(Parts& p, const Ctx& c) {
    // The origin is the hinge and the arm is centred on it in height, with the counterweight on
    // the -X side. It must not be fitted: fitTo takes the origin as the middle of the footprint
    // and y = 0 as the ground, which would distort the arm.
    MeshBuilder& b = solid(p, 0.3f);
    const float len = c.size.x, t = std::min(c.size.y, c.size.z) * 0.7f;
    // Stripes are about 0.6 long, rounded to a whole number that fills the arm beyond the first
    // 0.15. An arm of 4 gives round(6.67) = 7 stripes of 0.55, starting with red at the hinge.
    int n = std::max(2, int(std::round(len / 0.6f)));
    float w = (len - 0.15f) / float(n);
    for (int i = 0; i < n; ++i)
        b.color(i % 2 ? rgbHex(0xF5F5F5) : rgbHex(0xE8202A))
            .box({0.15f + w * (float(i) + 0.5f), 0, 0}, {w, t, t}, 0.01f);
    b.color(rgbHex(0x3A3D42)).box({-0.3f, 0, 0}, {0.45f, t * 2.2f, t * 1.6f}, 0.03f);
    b.color(rgbHex(0x5A5F66)).box({0.07f, 0, 0}, {0.16f, t * 1.5f, t * 1.5f});
    MeshBuilder& g = glow(p, c, 1.6f, 0.5f);
    for (float f : {0.35f, 0.7f, 0.97f})
        g.color(rgbHex(0xFF3B30))
            .box({0.15f + (len - 0.15f) * f - 0.05f, t * 0.5f + 0.03f, 0}, {0.08f, 0.06f, 0.08f});
}

void barrierPostModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.3f);
    // The cabinet is wider than the asked x, by 1.4 times and at least 0.4. The axle's height is
    // measured down from the top, so it stays 0.25 below it at any post height.
    const float h = c.size.y, hinge = h - 0.25f, w = std::max(0.4f, c.size.x * 1.4f);
    const Color cabinet = rgbHex(0xF2B705);
    b.color(rgbHex(0x3A3D42)).box({0, 0.06f, 0}, {w + 0.1f, 0.12f, w + 0.1f}, 0.02f);
    // The pieces stack without gaps: the foot ends at 0.12, the cabinet at hinge - 0.2 and the
    // neck at the hinge. With h = 1.25 that is 0.12, 0.8 and 1.0.
    b.color(cabinet).box({0, 0.12f + (hinge - 0.32f) * 0.5f, 0}, {w, hinge - 0.32f, w}, 0.03f);
    hazardRing(b, {w, 0, w}, 0.2f, 0.5f);
    b.color(rgbHex(0x4A5058)).box({0, hinge - 0.1f, 0}, {w * 0.8f, 0.2f, w * 0.8f});
    // The quarter turn round X lays the cylinder along +Z. Starting it at -0.3 w with a length of
    // 0.6 w centres the axle on the post.
    b.pushTranslate({0, hinge, -w * 0.3f})
        .pushRotate(90.f, {1, 0, 0})
        .color(rgbHex(0x5A5F66))
        .cylinder(0.1f, w * 0.6f, 10, false)
        .pop()
        .pop();
    b.color(shade(cabinet, 0.8f)).box({0, h - 0.04f, 0}, {w * 0.9f, 0.08f, w * 0.9f}, 0.02f);
}

// ---------------------------------------------------------------- the lot

void groundModel(Parts& p, const Ctx& c) {
    // From here on, size.y means the lot's extent along Z and not a height.
    const Vec2 size(c.size.x, c.size.z);
    MeshBuilder& a = p.add("asphalt", asphaltMaterial(c.look.asphalt), false, true);
    buildAsphalt(a, size);
    MeshBuilder& paint = flat(p);
    paint.color(c.look.paint);
    // Half extents of the border line, 1.2 inside the rim. A lot too small to leave more than 1 m
    // each way gets no border.
    float hx = size.x * 0.5f - 1.2f, hz = size.y * 0.5f - 1.2f;
    if (hx > 1.f && hz > 1.f)
        buildPaintedLine(paint, {{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}, {-hx, -hz}}, 0.2f);
    // Rows of parking slots inside the border along the long sides, so it reads as a car park.
    const Vec2 slot(2.8f, 5.5f);
    const bool longX = size.x >= size.y;
    // The row leaves out the 1.2 border at both ends and 8 m more, so it does not run into the
    // corners. A lot 60 long has 49.6 left, which gives 17 slots of 2.8; the remainder is split
    // between the ends because the row is centred.
    const float along = (longX ? size.x : size.y) - 2.4f - 8.f, across = longX ? hz : hx;
    const int slots = int(along / slot.x);
    // Rows need at least three slots and a half width of more than three slot depths, 16.5. That
    // leaves over 22 m of open ground between the two rows, so a narrow lot stays free of them.
    if (slots >= 3 && across > slot.y * 3.f) {
        paint.color(withAlpha(c.look.paint, 1.f));
        if (!longX) paint.pushRotate(90.f, {0, 1, 0});
        float x0 = -float(slots) * slot.x * 0.5f;
        buildSlotRow(paint, {x0, 0.f, across - slot.y}, slots, slot);
        // The second row is the first one turned half round the lot's middle. This works because
        // the row is centred on x: with 17 slots it starts at -23.8 and ends at 23.8.
        paint.pushRotate(180.f, {0, 1, 0});
        buildSlotRow(paint, {x0, 0.f, across - slot.y}, slots, slot);
        paint.pop();
        if (!longX) paint.pop();
    }
    // Manhole covers and repaired patches scattered over the surface.
    const unsigned seed = unsigned(size.x * 10.f) * 31u + unsigned(size.y * 10.f);
    // One detail per 500 square metres, between 2 and 60, so a lot of 60 by 40 gets 4. The seed
    // comes from the lot's dimensions alone, so two lots of equal size carry the same marks.
    const int details = std::clamp(int(size.x * size.y / 500.f), 2, 60);
    // This is the same builder that paint refers to, because both ask for the flat part. The turns
    // pushed for the slot rows therefore have to be popped before this point, or the marks would
    // be turned with them.
    MeshBuilder& marks = flat(p, 0.2f);
    for (int i = 0; i < details; ++i) {
        // Taking 6 off the extent keeps the centres 3 m inside the rim. Each detail uses three
        // neighbouring salts, two for its place and one for its type, so these draws do not repeat
        // between details.
        Vec3 at((hash01(seed, unsigned(i * 3)) - 0.5f) * (size.x - 6.f), 0.f,
                (hash01(seed, unsigned(i * 3 + 1)) - 0.5f) * (size.y - 6.f));
        if (hash01(seed, unsigned(i * 3 + 2)) < 0.4f) {
            marks.pushTranslate(at + Vec3(0, 0.004f, 0));
            marks.color(rgbHex(0x3F4246)).cylinder(0.38f, 0.008f, 12, false);
            marks.color(rgbHex(0x55595E)).cylinder(0.3f, 0.012f, 12, false);
            marks.pop();
        } else {
            float yaw = hash01(seed, unsigned(i * 7 + 5)) * 180.f;
            Vec2 patch(1.5f + 3.f * hash01(seed, unsigned(i * 5 + 3)),
                       1.f + 2.f * hash01(seed, unsigned(i * 5 + 4)));
            // At 0.006 a patch lies above the asphalt at 0 and below the painted lines at 0.012,
            // so the lines run on across it.
            marks.color(shade(c.look.asphalt, 0.9f)).quadXZ(at + Vec3(0, 0.006f, 0), patch, yaw);
        }
    }
    // Kerb stones round the rim, coloured by the district.
    Color k1 = rgbHex(0xE8E8E8), k2 = rgbHex(0xD32F2F);
    if (c.theme == Theme::BusinessEvening) k1 = rgbHex(0xD5D2CC), k2 = rgbHex(0x6D717A);
    if (c.theme == Theme::PortNight) k1 = rgbHex(0xF2C230), k2 = rgbHex(0x2E2F33);
    MeshBuilder& kerb = solid(p, 0.05f);
    // Sides 0 and 1 run along X, 2 and 3 along Z, and the odd ones lie on the positive side.
    for (int side = 0; side < 4; ++side) {
        bool alongX = side < 2;
        float s = side % 2 ? 1.f : -1.f;
        kerb.pushTranslate(alongX ? Vec3(0, 0, s * (size.y * 0.5f + 0.15f))
                                  : Vec3(s * (size.x * 0.5f + 0.15f), 0, 0));
        if (!alongX) kerb.pushRotate(90.f, {0, 1, 0});
        // The two stones along X are 0.6 longer than the lot, 0.3 at each end, to close the
        // corners; those along Z keep the lot's length, so they do not overlap there. A lot of 60
        // by 40 gets stones of 60.6 and 40.
        buildKerb(kerb, (alongX ? size.x : size.y) + (alongX ? 0.6f : 0.f), k1, k2);
        if (!alongX) kerb.pop();
        kerb.pop();
    }
}

void bayLineModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = flat(p);
    b.color(c.look.paint);
    float hz = c.size.z * 0.5f;
    // Slightly higher than the other painted lines at 0.012, so that the two do not flicker where
    // they cross.
    b.stripXZ({{0, -hz}, {0, hz}}, c.size.x, 0.013f);
}

// ---------------------------------------------------------------- street furniture

void treeModel(Parts& p, const Ctx& c) {
    // The asked height is a guide: the variant's hash moves it between 0.9 and 1.15 times, so
    // neighbouring trees differ. There is no fit afterwards, which would undo that.
    buildTree(solid(p, 0.05f), c.size.y * (0.9f + 0.25f * hash01(c.variant, 3)), c.variant);
}

void shrubModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.05f);
    static const Color greens[] = {rgbHex(0x3E8E41), rgbHex(0x4CAF50), rgbHex(0x2E7D32), rgbHex(0x66A83A)};
    const int blobs = 5;
    for (int i = 0; i < blobs; ++i) {
        // The first blob is the large middle one. The others stand round it in steps of 2.4
        // radians, about 138 degrees, so they spread out instead of lining up, and the variant
        // turns the whole group.
        float a = float(i) * 2.4f + float(c.variant);
        float d = i == 0 ? 0.f : 0.3f + 0.08f * hash01(c.variant, unsigned(i));
        float r = i == 0 ? 0.5f : 0.34f + 0.08f * hash01(c.variant, unsigned(i + 9));
        b.color(greens[(c.variant + unsigned(i)) % 4])
            .sphere({std::cos(a) * d, r * 0.85f, std::sin(a) * d}, r, 7, 5, false);
    }
    // One variant in three has no flowers; of the others, remainder 0 is yellow and 1 is pink. The
    // flower salts start at 20, clear of those used for the blobs' distances and radii.
    if (c.variant % 3 != 2) {
        Color flower = c.variant % 3 ? rgbHex(0xF06292) : rgbHex(0xFFEB3B);
        for (int i = 0; i < 6; ++i) {
            float a = float(i) * 1.05f + 0.3f;
            b.color(flower).sphere({std::cos(a) * 0.42f, 0.55f + 0.3f * hash01(c.variant, unsigned(20 + i)),
                                    std::sin(a) * 0.42f},
                                   0.07f, 5, 3, false);
        }
    }
    p.fit = true;
}

void planterModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.1f);
    // Both districts other than the day city get the dark box with a clipped ball, while the day
    // city gets slatted wood with bushes and flowers.
    const bool modern = c.theme != Theme::CityDay;
    const float w = 1.6f, h = 0.55f;
    Color body = modern ? rgbHex(0x4A4F57) : rgbHex(0xB0703F),
          rim = modern ? rgbHex(0xC9CCD1) : rgbHex(0x8A5530);
    b.color(body).box({0, h * 0.5f, 0}, {w, h, w}, 0.03f);
    b.color(rim).box({0, h, 0}, {w + 0.06f, 0.06f, w + 0.06f}, 0.02f);
    if (!modern)  // slatted wood sides
        for (int i = 1; i < 4; ++i)
            for (float s : {-1.f, 1.f}) {
                b.color(shade(body, 0.8f))
                    .box({0, h * float(i) / 4.f, s * (w * 0.5f + 0.005f)}, {w, 0.025f, 0.01f});
                b.color(shade(body, 0.8f))
                    .box({s * (w * 0.5f + 0.005f), h * float(i) / 4.f, 0}, {0.01f, 0.025f, w});
            }
    b.color(rgbHex(0x4E3424)).box({0, h + 0.01f, 0}, {w - 0.12f, 0.04f, w - 0.12f});
    if (modern) {
        // A clipped ball on a short stem.
        b.color(rgbHex(0x6D4C35)).cylinder(0.05f, h + 0.6f, 6, false);
        b.color(rgbHex(0x3E8E41)).sphere({0, h + 0.95f, 0}, 0.5f, 8, 6, false);
    } else {
        static const Color greens[] = {rgbHex(0x4CAF50), rgbHex(0x388E3C), rgbHex(0x66BB6A)};
        for (int i = 0; i < 4; ++i) {
            // The two bits of i choose the signs of x and z, which puts one bush in each quarter
            // of the box.
            float x = (i % 2 ? 0.35f : -0.35f), z = (i / 2 ? 0.35f : -0.35f);
            b.color(greens[(c.variant + unsigned(i)) % 3]).sphere({x, h + 0.25f, z}, 0.36f, 7, 5, false);
        }
        Color flower = c.variant % 2 ? rgbHex(0xE91E63) : rgbHex(0xFFCA28);
        for (int i = 0; i < 5; ++i) {
            float a = float(i) * 1.25f;
            b.color(flower).sphere({std::cos(a) * 0.45f, h + 0.5f, std::sin(a) * 0.45f}, 0.08f, 5, 3, false);
        }
    }
    // The fit measures the plants too, so the asked height is that of the whole thing. The clipped
    // ball tops out near 2.0, so a planter asked for at 1.0 has its 0.55 box brought down to about
    // 0.28.
    p.fit = true;
}

void benchModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.2f);
    const Color wood = c.variant % 2 ? rgbHex(0xB5773A) : rgbHex(0xC48A4A), iron = rgbHex(0x2F3A34);
    // The bench has fixed dimensions and is not fitted, so the variant changes its wood and the
    // asked size has no effect. The sitter faces +Z, with the back rest on the -Z side.
    const float w = 1.8f;
    for (float s : {-0.75f, 0.75f}) {
        b.color(iron).box({s, 0.22f, 0.12f}, {0.06f, 0.44f, 0.06f});
        b.color(iron).box({s, 0.22f, -0.18f}, {0.06f, 0.44f, 0.06f});
        b.color(iron).box({s, 0.44f, -0.02f}, {0.06f, 0.05f, 0.48f});
        b.color(iron).cylinderBetween({s, 0.44f, -0.22f}, {s, 0.86f, -0.3f}, 0.03f, 4, false);
        b.color(iron).box({s, 0.62f, 0.14f}, {0.06f, 0.04f, 0.3f});  // arm rest
    }
    for (int i = 0; i < 3; ++i)
        b.color(wood).box({0, 0.47f, 0.16f - 0.13f * float(i)}, {w, 0.04f, 0.11f}, 0.01f);
    for (int i = 0; i < 2; ++i) {
        float y = 0.62f + 0.16f * float(i), z = -0.255f - 0.03f * float(i);
        // The turn of -12 degrees round X leans the slats' tops towards -Z. The upper slat is also
        // set 0.03 further back, so both follow the sloping iron supports.
        b.pushTranslate({0, y, z}).pushRotate(-12.f, {1, 0, 0});
        b.color(wood).box({0, 0, 0}, {w, 0.11f, 0.035f}, 0.01f);
        b.pop().pop();
    }
    (void)c;
}

void lampPostModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.3f);
    buildLampPost(b, glow(p, c, 1.7f, 0.25f), c.size.y);
    // The pool is shifted towards +Z from the post. It lies at 0.03, above the ground's paint, and
    // is left out on unlit themes, where light on the ground would look wrong.
    if (c.lit()) pool(p, rgbHex(0xFFC87A), 0.6f).quadXZ({0, 0.03f, 1.6f}, {11.f, 11.f});
}

void streetLampModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.4f);
    MeshBuilder& g = glow(p, c, 1.8f, 0.25f);
    const float h = c.size.y;
    const Color metal = rgbHex(0x3C4148);
    b.color(metal).box({0, 0.2f, 0}, {0.42f, 0.4f, 0.42f}, 0.04f);
    b.color(metal).frustum(0.11f, 0.06f, h, 8, false);
    // The arm and head are mirrored for the two sides. The head spans 1.2 to 2.0 from the mast, so
    // the arm ending at 1.4 runs into it. The bright panel protrudes slightly below the head's
    // underside, since it would be hidden if it lay fully inside.
    for (float s : {-1.f, 1.f}) {
        b.color(metal).cylinderBetween({0, h - 0.3f, 0}, {s * 1.4f, h, 0}, 0.035f, 6, false);
        b.color(metal).box({s * 1.6f, h, 0}, {0.8f, 0.08f, 0.3f}, 0.02f);
        g.color(rgbHex(0xE8F1FF)).box({s * 1.6f, h - 0.045f, 0}, {0.7f, 0.015f, 0.22f});
        if (c.lit()) pool(p, rgbHex(0xD6E4FF), 0.5f).quadXZ({s * 2.2f, 0.03f, 0}, {10.f, 10.f});
    }
}

void bollardLightModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.35f);
    MeshBuilder& g = glow(p, c, 2.0f, 0.2f);
    // The heights are shares of the whole and have to join up: the body ends at 0.72, the bright
    // sleeve fills up to 0.86 and the cap takes the rest. Changing one share means changing its
    // neighbour.
    const float h = c.size.y, r = c.size.x * 0.5f;
    const Color body = rgbHex(0x33363B);
    b.color(body).cylinder(r, h * 0.72f, 10, false);
    b.pushTranslate({0, h * 0.86f, 0}).color(body).cylinder(r * 1.05f, h * 0.14f, 10, false).pop();
    b.color(rgbHex(0xFFC400))
        .pushTranslate({0, h * 0.12f, 0})
        .cylinder(r * 1.01f, 0.08f, 10, false, false)
        .pop();
    g.color(rgbHex(0xFFE2A8))
        .pushTranslate({0, h * 0.72f, 0})
        .cylinder(r * 0.95f, h * 0.14f, 10, false, false)
        .pop();
    if (c.lit()) pool(p, rgbHex(0xFFD08A), 0.55f).quadXZ({0, 0.03f, 0}, {4.5f, 4.5f});
}

void floodlightModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.3f);
    MeshBuilder& g = glow(p, c, 2.2f, 0.2f);
    const float h = c.size.y;
    const Color steel = rgbHex(0x7D858F), dark = rgbHex(0x3A3D42);
    b.color(rgbHex(0xB3ADA3)).box({0, 0.3f, 0}, {1.2f, 0.6f, 1.2f}, 0.04f);
    b.color(steel).frustum(0.28f, 0.13f, h, 8, false);
    // Ladder cage rungs up the back for scale.
    for (float y = 2.f; y < h - 1.f; y += 2.5f) b.color(dark).box({0, y, -0.22f}, {0.34f, 0.04f, 0.06f});
    // The head: a frame of six lamps tilted down towards +Z.
    // The lamps' glow needs the head's transform as much as the frame does: without it
    // they lay at the foot of the mast.
    for (MeshBuilder* m : {&b, &g}) m->pushTranslate({0, h, 0.25f}).pushRotate(28.f, {1, 0, 0});
    // Coordinates here are the head's own, with its middle at the origin and +Z out of the lamps.
    // The housings stand on the frame's front face and the bright plates a little further out, so
    // both remain visible.
    b.color(dark).box({0, 0, 0}, {2.8f, 1.3f, 0.22f}, 0.03f);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            Vec3 at(-0.9f + 0.9f * float(col), -0.3f + 0.6f * float(row), 0.12f);
            b.color(steel).box(at, {0.78f, 0.5f, 0.06f});
            g.color(rgbHex(0xEAF4FF)).box(at + Vec3(0, 0, 0.04f), {0.66f, 0.4f, 0.02f});
        }
    // Both builders carry a translation and a rotation, so each needs two pops. The bracket below
    // is placed in the mast's coordinates and would tilt with the head if this came later.
    for (MeshBuilder* m : {&b, &g}) m->pop().pop();
    b.color(dark).box({0, h - 0.2f, 0}, {3.f, 0.12f, 0.5f});
    if (c.lit()) {
        pool(p, rgbHex(0xDDEBFF), 0.36f).quadXZ({0, 0.035f, 9.f}, {24.f, 24.f});
    }
}

void benchlessShelterRoof(MeshBuilder& b, Vec3 s, Color fascia) {
    b.color(rgbHex(0x596068)).box({0, s.y - 0.06f, 0}, {s.x + 0.25f, 0.12f, s.z + 0.2f}, 0.02f);
    // The coloured strip sits on the roof's +X edge, which is the shelter's open front.
    b.color(fascia).box({s.x * 0.5f + 0.14f, s.y - 0.1f, 0}, {0.04f, 0.2f, s.z + 0.2f});
}

void busShelterModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.4f);
    MeshBuilder& gl = glass(p);
    MeshBuilder& g = glow(p, c, 1.4f, 0.7f);
    const Vec3 s = c.size;
    // The shelter is long in Z, with its back wall near -X. The posts are set in by a few
    // centimetres so that they stay within the asked footprint.
    const float back = -s.x * 0.5f + 0.05f;
    const Color metal = rgbHex(0x8A9098), fascia = c.variant % 2 ? rgbHex(0x1E88E5) : rgbHex(0x00897B);
    for (float z : {-s.z * 0.5f + 0.05f, s.z * 0.5f - 0.05f}) {
        b.color(metal).box({back, (s.y - 0.1f) * 0.5f, z}, {0.08f, s.y - 0.1f, 0.08f});
        b.color(metal).box({s.x * 0.5f - 0.1f, (s.y - 0.1f) * 0.5f, z}, {0.08f, s.y - 0.1f, 0.08f});
    }
    benchlessShelterRoof(b, s, fascia);
    b.color(metal).box({0, s.y - 0.2f, 0}, {s.x, 0.06f, 0.06f});
    // Glass back and one glass end; the other end is the lit advert.
    gl.color(rgbHex(0xB8D8E8)).box({back, 1.25f, 0}, {0.03f, 2.f, s.z - 0.2f});
    gl.color(rgbHex(0xB8D8E8)).box({0, 1.25f, -s.z * 0.5f + 0.05f}, {s.x - 0.2f, 2.f, 0.03f});
    b.color(rgbHex(0x3C4148)).box({0, 1.2f, s.z * 0.5f - 0.05f}, {s.x * 0.8f, 1.9f, 0.12f}, 0.02f);
    for (float side : {-1.f, 1.f}) {
        // The board is 0.12 thick, so 0.065 puts the middle of a 0.01 sheet just outside its face.
        // The coloured picture goes another 0.004 out, in front of the white sheet, and side
        // mirrors both for the other face.
        float z = s.z * 0.5f - 0.05f + side * 0.065f;
        g.color(rgbHex(0xF4F7FF)).box({0, 1.25f, z}, {s.x * 0.7f, 1.7f, 0.01f});
        g.color(c.variant % 2 ? rgbHex(0xFF7043) : rgbHex(0xAB47BC))
            .box({0, 1.45f, z + side * 0.004f}, {s.x * 0.55f, 0.9f, 0.01f});
    }
    // The bench inside.
    b.color(metal).box({back + 0.3f, 0.45f, 0}, {0.4f, 0.05f, s.z * 0.6f});
    for (float z : {-s.z * 0.25f, s.z * 0.25f})
        b.color(metal).box({back + 0.3f, 0.22f, z}, {0.05f, 0.44f, 0.3f});
    g.color(rgbHex(0xE8F1FF)).box({0, s.y - 0.125f, 0}, {0.15f, 0.01f, s.z * 0.8f});
    if (c.lit()) pool(p, rgbHex(0xE0ECFF), 0.35f).quadXZ({0.4f, 0.03f, 0}, {5.f, 6.f});
}

void flagPoleModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.4f);
    const float h = c.size.y;
    static const Color flags[] = {rgbHex(0xE53935), rgbHex(0x1E88E5), rgbHex(0x00897B), rgbHex(0xFDD835),
                                  rgbHex(0x8E24AA)};
    b.color(rgbHex(0xA7A39B)).box({0, 0.15f, 0}, {0.7f, 0.3f, 0.7f}, 0.04f);
    b.color(rgbHex(0xEDEDED)).frustum(0.07f, 0.04f, h, 8, true);
    b.color(rgbHex(0xE8B923)).sphere({0, h + 0.06f, 0}, 0.09f, 8, 5, false);
    // The flag flies along +X in a few folds.
    const Color main = flags[c.variant % 5], stripe = rgbHex(0xF5F5F5);
    const int folds = 6;
    const float fw = 2.f, fh = 1.2f, top = h - 0.25f;
    for (int i = 0; i < folds; ++i) {
        // A fold's end values are the next fold's start values, which keeps the cloth closed. The
        // sine gives the wave in Z, and the droop adds 0.05 per fold, so the free end hangs 0.3
        // lower than the pole end.
        float x0 = 0.05f + fw * float(i) / float(folds), x1 = 0.05f + fw * float(i + 1) / float(folds);
        float z0 = 0.12f * std::sin(float(i) * 1.3f), z1 = 0.12f * std::sin(float(i + 1) * 1.3f);
        float droop0 = 0.05f * float(i), droop1 = 0.05f * float(i + 1);
        auto panel = [&](float ya, float yb, Color col) {
            b.color(col);
            Vec3 a(x0, top - droop0 - ya, z0), d(x1, top - droop1 - ya, z1);
            Vec3 a2(x0, top - droop0 - yb, z0), d2(x1, top - droop1 - yb, z1);
            // The same four corners are laid down twice in opposite order, so the cloth has a
            // front towards both sides.
            b.quad(a2, d2, d, a);
            b.quad(a, d, d2, a2);
        };
        panel(0.f, fh * 0.62f, main);
        panel(fh * 0.62f, fh * 0.78f, stripe);
        panel(fh * 0.78f, fh, main);
    }
}

// Windows on the four faces of a block: a quad per pane, lit ones into `g`.
void windowGrid(MeshBuilder& b, MeshBuilder& g, Vec3 center, Vec3 size, float floorH, float y0, float paneW,
                float paneH, Color dark, bool lit, float litShare, unsigned seed) {
    // The centre's y is the block's base and not its middle, since pane heights are added to it.
    // Whole floors are counted and the remainder stays blank at the top: a body 40 high with
    // floors of 3.5 gets 11.
    int floors = int((size.y - y0) / floorH);
    for (int face = 0; face < 4; ++face) {
        bool alongX = face < 2;
        float sgn = face % 2 ? 1.f : -1.f;
        float span = alongX ? size.x : size.z, depth = alongX ? size.z : size.x;
        // At least 0.6 is allowed between panes and the columns are then spread evenly. A face 20
        // wide with panes of 1.6 gets 9 columns, 2.22 apart; a very narrow face still gets one.
        int cols = std::max(1, int(span / (paneW + 0.6f)));
        for (int f = 0; f < floors; ++f)
            for (int k = 0; k < cols; ++k) {
                float u = -span * 0.5f + span * (float(k) + 0.5f) / float(cols);
                float y = y0 + floorH * (float(f) + 0.5f);
                // Panes float 0.02 in front of the wall, because in its plane they would flicker.
                Vec3 at = center + (alongX ? Vec3(u, y, sgn * (depth * 0.5f + 0.02f))
                                           : Vec3(sgn * (depth * 0.5f + 0.02f), y, u));
                Vec3 across = alongX ? Vec3(paneW * 0.5f, 0, 0) : Vec3(0, 0, paneW * 0.5f);
                Vec3 up(0, paneH * 0.5f, 0);
                // Face, floor and column make a number of their own for each pane as long as there
                // are at most 97 columns and 42 floors. A window's state thus stays the same
                // whenever the model is built again.
                float h = hash01(seed, unsigned(face * 4099 + f * 97 + k));
                // Panes whose hash is under the share are lit, and the lowest quarter of those get
                // the cooler white. When the theme is unlit none go to the glow builder.
                bool on = lit && h < litShare;
                MeshBuilder& m = on ? g : b;
                m.color(on ? (h < litShare * 0.25f ? rgbHex(0xCFE3FF) : rgbHex(0xFFD9A0)) : dark);
                // The corners come in the same order for all four faces, so the point on the
                // block's axis is what tells the outward side.
                m.polygonOutward({at - across - up, at + across - up, at + across + up, at - across + up},
                                 center + Vec3(0, y, 0));
            }
    }
}

void officeTowerModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.35f);
    MeshBuilder& g = glow(p, c, 1.25f, 0.f);
    const Vec3 s = c.size;
    static const Color skins[] = {rgbHex(0x5C7391), rgbHex(0x7D8CA3), rgbHex(0x4D5E78), rgbHex(0x8796A8)};
    const Color skin = skins[c.variant % 4], glassC = shade(rgbHex(0x27405E), c.lit() ? 0.8f : 1.f);
    // The podium takes 18 percent of the height up to 5: a tower of 20 has 3.6 and one of 60 has
    // 5. The inset makes the tower narrower than the podium, by at most 0.8 per side.
    const float podium = std::min(5.f, s.y * 0.18f), inset = std::min(0.8f, s.x * 0.06f);
    // Podium: a glass lobby under a deep slab, lit from inside at dusk.
    b.color(rgbHex(0x9EA5AE)).box({0, podium - 0.3f, 0}, {s.x, 0.6f, s.z}, 0.05f);
    b.color(shade(skin, 0.8f)).box({0, (podium - 0.6f) * 0.5f, 0}, {s.x - 1.2f, podium - 0.6f, s.z - 1.2f});
    // The floor height equals the lobby's height, so the grid has exactly one floor, with large
    // panes and nine tenths of them lit. The changed seed keeps the lobby's pattern apart from the
    // tower's.
    windowGrid(b, g, {0, 0, 0}, {s.x - 1.2f, podium - 0.6f, s.z - 1.2f}, podium - 0.6f, 0.f, 2.2f,
               podium - 1.1f, glassC, c.lit(), 0.9f, c.variant + 5);
    // Tower: bands of glass between spandrels, then a crown.
    const Vec3 body(s.x - 2 * inset, s.y - podium - 1.6f, s.z - 2 * inset);
    b.color(skin).box({0, podium + body.y * 0.5f, 0}, body);
    windowGrid(b, g, {0, podium, 0}, body, 3.5f, 0.f, 1.6f, 2.2f, glassC, c.lit(), 0.55f, c.variant);
    // Fins at the corners for a crisp silhouette.
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f})
            b.color(shade(skin, 1.15f))
                .box({sx * body.x * 0.5f, podium + body.y * 0.5f, sz * body.z * 0.5f}, {0.5f, body.y, 0.5f});
    float top = podium + body.y;
    // The crown ends 0.4 below the asked height. The roof unit and the mast go above it, with the
    // mast's tip 4.4 over the asked height, so the size describes the building and not its
    // outline.
    b.color(shade(skin, 1.2f)).box({0, top + 0.6f, 0}, {body.x + 0.3f, 1.2f, body.z + 0.3f}, 0.05f);
    b.color(rgbHex(0x8A8F96))
        .box({body.x * 0.15f, top + 1.8f, -body.z * 0.1f}, {body.x * 0.4f, 1.2f, body.z * 0.3f});
    b.color(rgbHex(0x8A8F96))
        .cylinderBetween({-body.x * 0.25f, top + 1.2f, 0}, {-body.x * 0.25f, top + 6.f, 0}, 0.08f, 6, false);
    // A part of its own, so that the red light keeps a strength of 2 under any theme instead of
    // following the windows.
    p.add("beacon", glowMaterial(Color(1.f), 2.f), false, false)
        .color(rgbHex(0xFF3B30))
        .box({-body.x * 0.25f, top + 6.1f, 0}, {0.3f, 0.3f, 0.3f});
    // Canopy over the entrance on the +Z side.
    b.color(rgbHex(0xD9DCE0)).box({0, podium * 0.62f, s.z * 0.5f + 0.9f}, {s.x * 0.35f, 0.2f, 1.8f}, 0.03f);
    if (c.lit()) pool(p, rgbHex(0xFFD9A0), 0.35f).quadXZ({0, 0.03f, s.z * 0.5f + 2.f}, {s.x * 0.8f, 6.f});
}

void warehouseModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.15f);
    MeshBuilder& g = glow(p, c, 1.8f, 0.15f);
    const Vec3 s = c.size;
    static const Color walls[] = {rgbHex(0x5B7083), rgbHex(0x7A8A7C), rgbHex(0x8C6E5A), rgbHex(0x6F7F94)};
    const Color wall = walls[c.variant % 4], roof = rgbHex(0x9AA1A8), rib = shade(wall, 0.8f);
    // The walls take 68 percent of the height and the roof's triangle the rest. The plinth is
    // slightly wider than the walls, so its faces do not coincide with theirs.
    const float eave = s.y * 0.68f, plinth = 0.8f;
    b.color(rgbHex(0xA8A49C)).box({0, plinth * 0.5f, 0}, {s.x + 0.1f, plinth, s.z + 0.1f});
    b.color(wall).box({0, plinth + (eave - plinth) * 0.5f, 0}, {s.x, eave - plinth, s.z});
    // Corrugation: ribs on the long sides (+-X) and the gable ends (+-Z).
    for (float z = -s.z * 0.5f + 0.4f; z < s.z * 0.5f - 0.2f; z += 0.8f)
        for (float sx : {-1.f, 1.f})
            b.color(rib).box({sx * (s.x * 0.5f + 0.02f), plinth + (eave - plinth) * 0.5f, z},
                             {0.04f, eave - plinth, 0.12f});
    // Gables: the wall carried up into the roof's triangle.
    for (float sz : {-1.f, 1.f}) {
        std::vector<Vec2> tri = {{-s.x * 0.5f, eave}, {s.x * 0.5f, eave}, {0.f, s.y - 0.15f}};
        float z0 = sz * s.z * 0.5f;
        // The gable is 0.3 thick and goes inward from the end wall. Taking the smaller and larger
        // value keeps the extrusion's range in order at both ends, where inward points in opposite
        // directions.
        b.color(wall).extrude(tri, std::min(z0, z0 - sz * 0.3f), std::max(z0, z0 - sz * 0.3f));
    }
    // Two roof slopes overhanging the walls.
    const float halfSpan = s.x * 0.5f + 0.4f, rise = s.y - eave;
    // Slab length and pitch come from the right triangle between eave and ridge, including the 0.4
    // overhang. A warehouse 20 wide and 10 high has a half span of 10.4 and a rise of 3.2, which
    // gives a slab of 10.88 at 17.1 degrees.
    const float slope = std::sqrt(halfSpan * halfSpan + rise * rise),
                angle = std::atan2(rise, halfSpan) * kRad2Deg;
    for (float sx : {-1.f, 1.f}) {
        // Each slab is placed by its middle, halfway out and halfway up, and turned in opposite
        // directions so that both fall away from the ridge.
        b.pushTranslate({sx * halfSpan * 0.5f, eave + rise * 0.5f - 0.1f, 0})
            .pushRotate(-sx * angle, {0, 0, 1});
        b.color(roof).box({0, 0, 0}, {slope, 0.18f, s.z + 0.8f});
        b.pop().pop();
    }
    b.color(shade(roof, 0.8f)).box({0, s.y, 0}, {0.5f, 0.12f, s.z + 0.8f});
    // Roller doors with a lamp over each, two per long side.
    const float doorW = std::min(4.5f, s.z * 0.2f), doorH = std::min(5.f, eave - 1.2f);
    for (float sx : {-1.f, 1.f})
        for (float zf : {-0.25f, 0.25f}) {
            // Doors stand at a quarter of the length on either side of the middle and are at most
            // a fifth of it wide, so the pair cannot meet. Their height stays 1.2 below the eave,
            // which leaves room for the hood and the lamp.
            float x = sx * (s.x * 0.5f + 0.06f), z = zf * s.z;
            b.color(rgbHex(0xD9A521)).box({x, doorH * 0.5f, z}, {0.08f, doorH, doorW});
            for (float y = 0.5f; y < doorH; y += 0.5f)
                b.color(rgbHex(0xB5871A)).box({x + sx * 0.02f, y, z}, {0.04f, 0.04f, doorW});
            b.color(rgbHex(0x3A3D42)).box({x, doorH + 0.25f, z}, {0.3f, 0.35f, doorW + 0.3f});
            b.color(rgbHex(0x3A3D42)).box({x + sx * 0.3f, doorH + 0.9f, z}, {0.5f, 0.12f, 0.4f});
            g.color(rgbHex(0xFFE2A8)).box({x + sx * 0.3f, doorH + 0.83f, z}, {0.4f, 0.02f, 0.3f});
            if (c.lit()) pool(p, rgbHex(0xFFCF8A), 0.5f).quadXZ({x + sx * 3.5f, 0.03f, z}, {9.f, 9.f});
        }
    // A sign band on both gable ends.
    for (float sz : {-1.f, 1.f}) {
        float z = sz * (s.z * 0.5f + 0.05f);
        b.color(rgbHex(0xF2F2EE)).box({0, eave - 1.1f, z}, {s.x * 0.5f, 1.3f, 0.08f});
        g.color(c.variant % 2 ? rgbHex(0x1E88E5) : rgbHex(0xE53935))
            .box({0, eave - 1.1f, z + sz * 0.05f}, {s.x * 0.4f, 0.5f, 0.02f});
    }
}

void containerStackModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = corrugated(p);
    static const Color paints[] = {rgbHex(0x1565C0), rgbHex(0x2E7D32), rgbHex(0xC62828), rgbHex(0x6D747C),
                                   rgbHex(0xEF6C00), rgbHex(0x00838F), rgbHex(0x6A1B9A)};
    const Vec3 s = c.size;
    // Rounding picks the number of containers whose height is nearest to 2.6, and the unit then
    // makes them fill the stack exactly. A height of 8 gives 3 levels of 2.67.
    int levels = std::max(1, int(std::round(s.y / 2.6f)));
    float unit = s.y / float(levels);
    for (int k = 0; k < levels; ++k) {
        // Each level is shifted by up to 0.125 along Z, so the stack does not look like one block.
        float dz = (hash01(c.variant, unsigned(k)) - 0.5f) * 0.25f;
        b.pushTranslate({0, unit * float(k), dz});
        // A step of 5 through 7 paints cannot give two touching containers the same one. Variant 1
        // takes paints 3, 1 and 6 from the bottom up.
        containerBox(b, paints[(c.variant * 3 + unsigned(k) * 5) % 7], {s.x, unit, s.z});
        b.pop();
    }
}

void craneModel(Parts& p, const Ctx& c) {
    MeshBuilder& b = solid(p, 0.3f);
    MeshBuilder& g = glow(p, c, 2.2f, 0.6f);
    const Vec3 s = c.size;
    const Color paint = c.variant % 2 ? rgbHex(0xD9481E) : rgbHex(0xE8A317), white = rgbHex(0xECECEC),
                dark = rgbHex(0x3A3D42);
    // The asked size covers the legs' footprint and the apex height. The boom reaches far beyond
    // it, so this model is not fitted: the measured extent would include the boom and the crane
    // would shrink.
    const float hx = s.x * 0.5f - 0.5f, hz = s.z * 0.5f - 0.5f;
    const float portal = s.y * 0.55f, boomY = s.y * 0.68f, apex = s.y;
    const float leg = std::max(0.6f, s.x * 0.08f);
    // Rails and bogies.
    for (float sx : {-1.f, 1.f}) {
        flat(p).color(rgbHex(0x4A4D52)).stripXZ({{sx * hx, -hz - 6.f}, {sx * hx, hz + 6.f}}, 0.3f, 0.014f);
        for (float sz : {-1.f, 1.f}) b.color(dark).box({sx * hx, 0.45f, sz * hz}, {1.f, 0.9f, 2.2f}, 0.05f);
    }
    // Four legs, portal beams and cross bracing.
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f})
            b.color(paint).box({sx * hx, 0.9f + (boomY - 0.9f) * 0.5f, sz * hz}, {leg, boomY - 0.9f, leg});
    for (float sz : {-1.f, 1.f}) b.color(paint).box({0, portal, sz * hz}, {s.x, 1.4f, leg * 1.2f});
    for (float sx : {-1.f, 1.f}) {
        b.color(paint).box({sx * hx, boomY - 0.6f, 0}, {leg * 1.2f, 1.2f, s.z});
        b.color(paint).cylinderBetween({sx * hx, 2.f, -hz}, {sx * hx, portal - 0.7f, hz}, leg * 0.25f, 6,
                                       false);
        b.color(paint).cylinderBetween({sx * hx, 2.f, hz}, {sx * hx, portal - 0.7f, -hz}, leg * 0.25f, 6,
                                       false);
    }
    // The boom: a box girder far out over +Z, the back reach with the machinery house.
    const float front = hz + s.z * 2.6f, backReach = -hz - s.z * 0.8f;
    // With a depth of 16, hz is 7.5 and the boom runs from -20.3 to 49.1. That is a length of 69.4
    // around a middle of 14.4, which is where the girder's box is centred.
    const float boomLen = front - backReach, boomMid = (front + backReach) * 0.5f;
    b.color(paint).box({0, boomY + 0.8f, boomMid}, {2.2f, 1.6f, boomLen});
    for (float z = backReach + 1.f; z < front - 1.f; z += 3.f)
        for (float sx : {-1.f, 1.f})
            b.color(shade(paint, 0.85f))
                .cylinderBetween({sx * 1.12f, boomY, z}, {sx * 1.12f, boomY + 1.6f, z + 1.5f}, 0.08f, 4,
                                 false);
    b.color(white).box({0, boomY + 3.f, backReach + 3.5f}, {5.f, 3.f, 6.f}, 0.1f);
    b.color(dark).box({0, boomY + 1.9f, backReach + 3.5f}, {5.2f, 0.6f, 6.2f});
    // A-frame apex and its stays to the boom ends.
    for (float sx : {-1.f, 1.f}) {
        // The front and back struts lean in from the portal's sides to the narrow apex, and the
        // thin stays run from there to points just short of both boom ends.
        b.color(paint).cylinderBetween({sx * hx, boomY + 1.6f, -hz * 0.2f}, {sx * 0.8f, apex - 0.5f, 0},
                                       0.35f, 6, false);
        b.color(paint).cylinderBetween({sx * hx, boomY + 1.6f, hz * 0.6f}, {sx * 0.8f, apex - 0.5f, 0}, 0.3f,
                                       6, false);
        b.color(dark).cylinderBetween({sx * 0.8f, apex - 0.5f, 0}, {sx * 0.9f, boomY + 1.6f, front - 2.f},
                                      0.06f, 4, false);
        b.color(dark).cylinderBetween({sx * 0.8f, apex - 0.5f, 0}, {sx * 0.9f, boomY + 1.6f, backReach + 1.f},
                                      0.06f, 4, false);
    }
    b.color(paint).box({0, apex - 0.4f, 0}, {2.4f, 0.8f, 1.f});
    // Trolley, cab and the spreader hanging on its ropes.
    const float tz = hz + s.z * 1.2f;
    b.color(white).box({0, boomY - 0.2f, tz}, {2.6f, 1.f, 3.f}, 0.05f);
    b.color(rgbHex(0x2B4A6B)).box({0.f, boomY - 1.3f, tz + 1.f}, {1.6f, 1.2f, 1.6f}, 0.05f);
    // The spreader hangs at 45 percent of the boom's height and at least 3 above the ground. The
    // ropes start at the trolley's underside and reach down to it, so they grow with the crane.
    const float spreaderY = std::max(3.f, boomY * 0.45f);
    for (float sx : {-0.8f, 0.8f})
        for (float sz : {-1.f, 1.f})
            b.color(dark).cylinderBetween({sx, boomY - 0.7f, tz + sz * 1.f},
                                          {sx, spreaderY + 0.4f, tz + sz * 1.f}, 0.03f, 4, false);
    b.color(rgbHex(0xF2C230)).box({0, spreaderY, tz}, {2.4f, 0.4f, 6.f}, 0.05f);
    // Warning lights: the apex and both boom tips.
    for (Vec3 at : {Vec3(0, apex + 0.15f, 0), Vec3(0, boomY + 1.8f, front - 0.3f),
                    Vec3(0, boomY + 1.8f, backReach + 0.3f)})
        g.color(rgbHex(0xFF3B30)).box(at, {0.45f, 0.45f, 0.45f}, 0.05f);
    // Work lights under the boom.
    for (float z : {hz + 4.f, hz + 12.f, front - 6.f})
        g.color(rgbHex(0xEAF4FF)).box({0, boomY - 0.02f, z}, {1.2f, 0.05f, 0.6f});
    if (c.lit()) pool(p, rgbHex(0xDDEBFF), 0.35f).quadXZ({0, 0.04f, hz + 8.f}, {14.f, 20.f});
}

void fallbackModel(Parts& p, const Ctx& c) {
    solid(p, 0.1f).color(rgbHex(0x9E9AA6)).box({0, c.size.y * 0.5f, 0}, c.size, 0.04f);
}

// ---------------------------------------------------------------- registry

// The kinds, their default sizes and variant counts are in PropKinds.cpp; here is how
// each is modelled.
using BuildFn = void (*)(Parts&, const Ctx&);

struct KindRecipe {
    // Points into the table of kinds and does not own the entry. The table's width, height and
    // length become x, y and z.
    const PropKind* kind;
    BuildFn build;
    Vec3 defaults() const { return {kind->width, kind->height, kind->length}; }
};

// Looks a name up among the build functions and gives null when there is none. A new kind needs an
// entry here as well as in the kinds table, because findRecipe asks for both.
BuildFn builderFor(std::string_view kind) {
    static const std::vector<std::pair<std::string_view, BuildFn>> all = {
        {"cone", coneModel},
        {"bollard", bollardModel},
        {"cylinder", cylinderModel},
        {"barrier", barrierModel},
        {"car", carModel},
        {"box", boxModel},
        {"wall", wallModel},
        {"kerb", kerbModel},
        {"barrier_arm", barrierArmModel},
        {"barrier_post", barrierPostModel},
        {"ground", groundModel},
        {"bay_line", bayLineModel},
        {"bench", benchModel},
        {"bollard_light", bollardLightModel},
        {"bus_shelter", busShelterModel},
        {"container_stack", containerStackModel},
        {"crane", craneModel},
        {"flag_pole", flagPoleModel},
        {"floodlight", floodlightModel},
        {"lamp_post", lampPostModel},
        {"office_tower", officeTowerModel},
        {"planter", planterModel},
        {"shrub", shrubModel},
        {"street_lamp", streetLampModel},
        {"tree", treeModel},
        {"warehouse", warehouseModel},
    };
    for (const auto& [name, build] : all)
        if (name == kind) return build;
    return nullptr;
}

std::optional<KindRecipe> findRecipe(std::string_view kind) {
    const PropKind* k = findPropKind(kind);
    // The table is asked first. A name it lacks, or one it has without a build function, ends as
    // no recipe, and model then draws a plain block.
    BuildFn build = k ? builderFor(kind) : nullptr;
    if (!build) return std::nullopt;
    return KindRecipe{k, build};
}

Vec3 resolve(Vec3 size, Vec3 defaults) {
    // Works axis by axis, so a caller can give some dimensions and leave the rest at zero: (0, 3,
    // 0) with defaults (1, 2, 4) becomes (1, 3, 4). The negated test also replaces negative values
    // and NaN.
    for (int i = 0; i < 3; ++i)
        if (!(size[i] > 0.f)) size[i] = defaults[i];
    return size;
}

// Scales the meshes so the first one's bounds fill `size` (x, z about the origin, y from 0).
void fitTo(std::vector<Mesh>& meshes, Vec3 size) {
    if (meshes.empty() || meshes[0].vertices.empty()) return;
    Vec3 lo = meshes[0].boundsMin, hi = meshes[0].boundsMax;
    // In x and z the larger side is doubled, so the origin stays the middle of the footprint.
    // Bounds from -0.4 to 0.6 count as 1.2, and a size of 2.4 scales by 2. In y the top alone
    // counts, since the model stands on 0.
    Vec3 extent(std::max(std::fabs(lo.x), std::fabs(hi.x)) * 2.f, hi.y,
                std::max(std::fabs(lo.z), std::fabs(hi.z)) * 2.f);
    Vec3 k(1.f);
    // An axis with almost no extent keeps a factor of 1, which avoids dividing by something near
    // zero.
    for (int i = 0; i < 3; ++i)
        if (extent[i] > 1e-4f && size[i] > 0.f) k[i] = size[i] / extent[i];
    if (k.y <= 0.f) k.y = 1.f;
    // The factors come from the first mesh but apply to all of them, so lamps and other parts stay
    // in place on the body.
    for (Mesh& m : meshes) {
        for (MeshVertex& v : m.vertices) {
            v.position *= k;
            // Normals are divided by the scale where positions are multiplied, which keeps them
            // perpendicular to a surface stretched unevenly. The division also changes their
            // length, hence the normalising.
            v.normal = glm::normalize(v.normal / k);
        }
        m.recalculateBounds();
    }
}

std::string cacheKey(std::string_view kind, Vec3 size, unsigned variant) {
    char buf[96];
    // Sizes enter with three decimals, so requests that print the same share the model built
    // first. The theme is not part of the key, so cached models must not be shared between themes.
    std::snprintf(buf, sizeof buf, "|%.3f|%.3f|%.3f|%u", double(size.x), double(size.y), double(size.z),
                  variant);
    return std::string(kind) + buf;
}

}  // namespace

const std::vector<std::string>& levelArtKinds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        // Lists the kinds that have both a table entry and a build function, in the table's order.
        // It is computed once, on the first call.
        for (const PropKind& k : propKinds())
            if (builderFor(k.name)) out.emplace_back(k.name);
        return out;
    }();
    return names;
}

bool hasLevelArt(std::string_view kind) {
    return findRecipe(kind).has_value();
}

Vec3 levelArtDefaultSize(std::string_view kind) {
    const std::optional<KindRecipe> s = findRecipe(kind);
    // An unknown kind gives a 1 m cube, which matches the size model falls back to.
    return s ? s->defaults() : Vec3(1.f);
}

LevelArt::LevelArt(Theme theme) : theme_(theme) {}

const ArtModel& LevelArt::model(std::string_view kind, Vec3 size, unsigned variant) {
    const std::optional<KindRecipe> recipe = findRecipe(kind);
    // Size and variant are settled before the key is made, so different requests for the same
    // result meet in the cache. Variant 9 of a kind with 4 variants becomes 1. The lower limit of
    // 1 protects the remainder from a count of zero.
    const Vec3 s = resolve(size, recipe ? recipe->defaults() : Vec3(1.f));
    const unsigned v = recipe ? variant % std::max(1u, recipe->kind->variants) : 0u;
    std::string key = cacheKey(kind, s, v);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    Parts parts;
    Ctx ctx{s, theme_, v, themeLook(theme_)};
    (recipe ? recipe->build : fallbackModel)(parts, ctx);
    std::vector<Mesh> meshes;
    // Builders that got no vertices are left out, such as the window glow of an unlit tower. The
    // later loop over the parts has to skip the same ones, because it pairs meshes and entries by
    // counting.
    for (auto& e : parts.list)
        if (e.b.vertexCount() > 0) meshes.push_back(e.b.toMesh(std::string(kind) + "_" + e.name));
    // This has to happen while the meshes can still be changed; below they are moved into shared
    // constant ones.
    if (parts.fit) fitTo(meshes, s);
    ArtModel out;
    out.known = recipe.has_value();
    size_t i = 0;
    for (auto& e : parts.list) {
        if (e.b.vertexCount() == 0) continue;
        out.parts.push_back({std::make_shared<const Mesh>(std::move(meshes[i++])), e.m, e.cast, e.receive});
    }
    return cache_.emplace(std::move(key), std::move(out)).first->second;
}

// Adds one renderer per part on each call, so dressing an object twice draws it twice. Objects
// dressed alike share meshes but hold their own copies of the materials. An unknown kind is still
// drawn, and false tells the caller.
bool LevelArt::dress(GameObject& object, std::string_view kind, Vec3 size, unsigned variant) {
    const ArtModel& m = model(kind, size, variant);
    for (const ArtPart& part : m.parts) {
        auto& r = object.addComponent<MeshRenderer>();
        r.mesh = part.mesh;
        r.material = part.material;
        r.castShadows = part.castShadows;
        r.receiveShadows = part.receiveShadows;
    }
    if (!m.known && std::find(warned_.begin(), warned_.end(), kind) == warned_.end()) {
        // Remembering the kind limits the warning to once per name, however many objects in a
        // level use it.
        warned_.emplace_back(kind);
        logWarn("art: no level art for '%.*s' (%s); drawn as a plain block", int(kind.size()), kind.data(),
                object.path().c_str());
    }
    return m.known;
}

namespace {
// Used for the walls' height and for the fade, which must agree for the alpha to reach 0 exactly
// at the top.
constexpr float kBeaconHeight = 9.f;

// Four upright faces around the bay's middle (no caps), alpha falling from the ground up.
MeshPtr bayBeacon(Vec2 size, Color color) {
    MeshBuilder b;
    // The column is kept slimmer than the bay and far shorter than its length, so it reads as one
    // beam. A bay of 3.6 by 12.5 gives half extents of 1.62 and 2.92.
    const float hx = std::min(size.x, 3.6f) * 0.45f, hz = std::min(size.y * 0.5f, hx * 1.8f);
    b.color(color);
    const Vec3 c[4] = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}};
    const Vec3 up(0, kBeaconHeight, 0);
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = c[i], d = c[(i + 1) % 4];
        b.quad(a, d, d + up, a + up);
    }
    Mesh m = b.toMesh("bay_beacon");
    for (MeshVertex& v : m.vertices) {
        // The quads have corners at the ground and at the top alone, where k is 1 and 0, and the
        // fade between them comes from interpolation. It is written after the mesh is made because
        // the builder was given one colour for the whole column.
        const float k = Clamp01(1.f - v.position.y / kBeaconHeight);
        v.color = packRgba8(withAlpha(color, k * k));
    }
    return std::make_shared<const Mesh>(std::move(m));
}

Material beaconMaterial(Theme theme) {
    Material m;
    // Daylight washes an additive glow out, so the day's column is stronger.
    m.baseColor = withAlpha(Color(1.f), theme == Theme::CityDay ? 0.42f : 0.3f);
    // Unlit and additive, so the column adds light whatever the scene's lamps do. Drawing both
    // sides shows the far walls through the near ones. The hue comes from the vertex colours, and
    // the alpha set here scales the whole.
    m.unlit = true;
    m.blend = BlendMode::Additive;
    m.doubleSided = true;
    m.specular = 0.f;
    m.fog = false;  // a marker: it should not fade into the haze like scenery
    return m;
}
}  // namespace

// Builds fresh meshes for the given size on each call and adds four renderers and a pulse to the
// object.
void LevelArt::dressBay(GameObject& object, Vec2 size) {
    const ThemeLook& look = themeLook(theme_);
    const Color cyan = rgbHex(0x18E0FF);
    MeshBuilder signB, glowB, fillB;
    buildParkingBay(signB, glowB, size);
    // The wash lies at 0.016, above the lot's paint and below the outline at 0.02. It is 0.1
    // smaller on each side, while the outline reaches 0.11 inward, so its edge is covered.
    fillB.quadXZ({0, 0.016f, 0}, size - Vec2(0.2f));
    auto add = [&](MeshPtr mesh, const Material& m, bool cast) -> MeshRenderer& {
        auto& r = object.addComponent<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.material = m;
        r.castShadows = cast;
        return r;
    };
    add(signB.build("bay_sign"), plain(0.3f), true);
    Material outline = bayMaterial(cyan);
    // Replaces the material's own strength with the theme's, the same value the pulse limits below
    // are taken from.
    outline.emissiveStrength = look.bayGlow;
    add(glowB.build("bay_glow"), outline, false);
    // A faint wash inside the outline, so the target reads as a zone and not just lines.
    Material wash;
    wash.baseColor = withAlpha(cyan, theme_ == Theme::CityDay ? 0.16f : 0.22f);
    wash.unlit = true;
    wash.blend = BlendMode::Additive;
    wash.specular = 0.f;
    add(fillB.build("bay_fill"), wash, false).receiveShadows = false;
    // A column of light standing on the bay, fading upwards: seen over cars, walls and
    // containers from the start of every level, and by dusk and night from across the lot.
    add(bayBeacon(size, cyan), beaconMaterial(theme_), false).receiveShadows = false;
    auto& pulse = object.addComponent<GlowPulse>();
    // The limits are set around the theme's glow: with a bayGlow of 1 they are 0.6 and 1.3.
    pulse.low = look.bayGlow * 0.6f;
    pulse.high = look.bayGlow * 1.3f;
}

}  // namespace bp::art
