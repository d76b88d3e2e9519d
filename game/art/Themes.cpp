/*
 * Turns a theme into a look and a setting: three fixed sets of light, fog and paint values, and
 * geometry placed in a ring around the lot. themeFromName or themeForLevel picks the Theme,
 * applyTheme copies its sun and air values onto scene objects, and buildBackdrop adds shapes to
 * meshes the caller passes in. Building sizes, stack heights and lit windows come from a hash of
 * seed and salt, so variety depends on changing the salt and not on a running generator.
 */
#include "game/art/Themes.h"

#include <cmath>
#include <string>

#include "core/GameObject.h"
#include "game/art/ArtHash.h"
#include "game/art/PropArt.h"
#include "render/DirectionalLight.h"

namespace bp::art {

namespace {
ThemeLook makeDay() {
    // Air fields not set here, such as stars, exposure, white balance and lightsOn, keep the
    // defaults of AtmosphereSettings.
    ThemeLook t{};
    t.name = "day";
    t.air.skyTop = rgbHex(0x2F80D8);
    t.air.skyHorizon = rgbHex(0xC4E6F7);
    t.air.skyGround = rgbHex(0xA8C2CC);
    // Same colour as the horizon, so what fades into the fog blends with the sky behind it.
    t.air.fogColor = rgbHex(0xC4E6F7);
    t.air.fogStart = 70.f, t.air.fogEnd = 320.f;
    t.air.ambientSky = rgbHex(0xB4D4F0);
    t.air.ambientGround = rgbHex(0x7A7468);
    t.air.ambientIntensity = 0.78f;
    t.sunColor = rgbHex(0xFFF3DC);
    t.sunIntensity = 1.15f;
    t.sunEuler = {52.f, 35.f, 0.f};
    t.shadowStrength = 0.6f;
    t.asphalt = rgbHex(0x5E6268);
    t.paint = rgbHex(0xF4F4F0);
    t.lampsLit = false;
    t.bayGlow = 0.8f;
    return t;
}
ThemeLook makeEvening() {
    ThemeLook t{};
    t.name = "evening";
    t.air.skyTop = rgbHex(0x2B2F6B);
    t.air.skyHorizon = rgbHex(0xF5976A);
    t.air.skyGround = rgbHex(0x6E5A66);
    t.air.fogColor = rgbHex(0xC98579);
    t.air.fogStart = 60.f, t.air.fogEnd = 300.f;
    t.air.ambientSky = rgbHex(0x8C86C8);
    t.air.ambientGround = rgbHex(0x6A5248);
    t.air.ambientIntensity = 0.65f;
    t.sunColor = rgbHex(0xFFB074);
    t.sunIntensity = 1.05f;
    t.sunEuler = {18.f, 25.f, 0.f};  // low, from behind the driver's usual view: long shadows ahead
    t.shadowStrength = 0.55f;
    t.asphalt = rgbHex(0x4C4F58);
    t.paint = rgbHex(0xFFF1D6);
    t.lampsLit = true;
    t.bayGlow = 1.0f;
    // Balanced halfway to the low sun: the sky keeps the sunset, paint keeps its colour.
    t.air.whiteBalance = rgbHex(0xFFCBA0);
    t.air.exposure = 1.08f;
    t.air.lightsOn = 0.7f;
    return t;
}
ThemeLook makeNight() {
    ThemeLook t{};
    t.name = "night";
    t.air.skyTop = rgbHex(0x050A1F);
    t.air.skyHorizon = rgbHex(0x1D3456);
    t.air.skyGround = rgbHex(0x101622);
    t.air.fogColor = rgbHex(0x172A44);
    t.air.fogStart = 40.f, t.air.fogEnd = 220.f;
    t.air.ambientSky = rgbHex(0x5A78B0);
    t.air.ambientGround = rgbHex(0x3A3A44);
    t.air.ambientIntensity = 0.6f;
    t.air.stars = 0.8f;
    t.sunColor = rgbHex(0xFFE4BC);  // the yard's floodlights, high up: warm, so paint keeps its colour
    t.sunIntensity = 0.8f;
    // The yard's masts light the lot from behind the driver's usual view, so the bus
    // the player follows shows its lit side, not a dark back against the ambient blue.
    t.sunEuler = {56.f, 28.f, 0.f};
    t.shadowStrength = 0.5f;
    t.asphalt = rgbHex(0x50555E);
    t.paint = rgbHex(0xFFD54F);
    t.lampsLit = true;
    t.bayGlow = 1.3f;
    // The eye adapts to the floodlit yard: a little brighter, the blue of the night sky
    // ambient taken off the paint.
    t.air.whiteBalance = rgbHex(0xE6E8F2);
    t.air.exposure = 1.18f;
    t.air.lightsOn = 1.f;
    return t;
}

// Fixes the stream for the backdrop, so callers here pass only a seed and a salt. Two draws for
// the same piece need different salts, or they get the same number.
float hash01(unsigned seed, unsigned salt) {
    return art::hash01(seed, salt, kBackdropStream);
}

// One building facing the lot: a block with rows of windows on the side towards the origin.
void building(MeshBuilder& b, MeshBuilder& glow, Vec3 base, Vec3 size, Color wall, Color window, bool lit,
              unsigned seed) {
    // A box is given by its centre, so half the height is added to stand it on the base.
    b.color(wall).box(base + Vec3(0, size.y * 0.5f, 0), size, 0.1f);
    // Roof slab in a darker wall colour. Adding 0.4 - size.y leaves it 0.4 m thick whatever the
    // building's height, and the extra 0.3 m overhangs the walls by 0.15 m on each side.
    b.color(Color(Vec3(wall) * 0.85f, 1.f))
        .box(base + Vec3(0, size.y + 0.2f, 0), size + Vec3(0.3f, 0.4f - size.y, 0.3f));
    float floorH = 3.2f;
    // Rounded down, so a part storey at the top stays blank: a 9 m wall gets 2 rows, centred at
    // 1.76 m and 4.96 m.
    int floors = int(size.y / floorH);
    // Windows on all four faces; some lit at dusk and night.
    for (int face = 0; face < 4; ++face) {
        // Faces 0 and 1 spread their windows along X, faces 2 and 3 along Z; s puts even faces on
        // the negative side and odd ones on the positive.
        bool alongX = face < 2;
        float s = face % 2 ? 1.f : -1.f;
        float span = alongX ? size.x : size.z, depth = alongX ? size.z : size.x;
        // A face narrower than 2.4 m still gets one column.
        int cols = std::max(1, int(span / 2.4f));
        for (int f = 0; f < floors; ++f)
            for (int c = 0; c < cols; ++c) {
                // Centres each window in an equal share of the span: 10 m gives 4 columns, at
                // -3.75, -1.25, 1.25 and 3.75.
                float u = -span * 0.5f + span * (float(c) + 0.5f) / float(cols);
                float y = floorH * (float(f) + 0.55f);
                // One quad just proud of the wall: far cheaper than a box for hundreds of windows.
                Vec3 p = base + (alongX ? Vec3(u, y, s * (depth * 0.5f + 0.02f))
                                        : Vec3(s * (depth * 0.5f + 0.02f), y, u));
                // These are half extents, so a window is 1.5 m wide and 1.7 m high.
                Vec3 across = alongX ? Vec3(0.75f, 0, 0) : Vec3(0, 0, 0.75f), up(0, 0.85f, 0);
                // Floor, column and face all go into the salt so the lit windows look scattered.
                // When lit is false, every window goes into the solid mesh and glow gets nothing.
                bool on = lit && hash01(seed, unsigned(f * 97 + c * 13 + face)) > 0.45f;
                (on ? glow.color(rgbHex(0xFFD9A0)) : b.color(window))
                    .polygonOutward({p - across - up, p + across - up, p + across + up, p - across + up},
                                    base + Vec3(0, y, 0));
            }
    }
}

// Built in local coordinates with the translation pushed before the rotation, so the crane turns
// about its own base. The two pops undo both pushes and leave the builder's transform as it was.
void crane(MeshBuilder& b, MeshBuilder& glow, Vec3 base, float yaw) {
    const Color paint = rgbHex(0xE8A317), dark = rgbHex(0x3A3D42);
    b.pushTranslate(base).pushRotate(yaw, {0, 1, 0});
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f}) b.color(paint).box({sx * 5.f, 14.f, sz * 4.f}, {0.8f, 28.f, 0.8f});
    b.color(paint).box({0, 28.f, 0}, {11.f, 1.2f, 9.f});
    // Centred 12 m forward, the beam runs from z = -12 to 36, so it overhangs the legs much
    // further in front. The red lights at -8 and 34 sit just above it, near its ends.
    b.color(paint).box({0, 31.f, 12.f}, {2.f, 1.6f, 48.f});
    b.color(dark).box({0, 30.f, -2.f}, {4.f, 3.f, 4.f});
    for (float z : {-8.f, 34.f}) glow.color(rgbHex(0xFF3B30)).box({0, 32.1f, z}, {0.5f, 0.5f, 0.5f});
    b.pop().pop();
}
}  // namespace

const ThemeLook& themeLook(Theme theme) {
    // All three looks are built on the first call and never change, so callers may keep the
    // reference. CityDay and any value outside the enum take the default branch.
    static const ThemeLook day = makeDay(), evening = makeEvening(), night = makeNight();
    switch (theme) {
        case Theme::BusinessEvening:
            return evening;
        case Theme::PortNight:
            return night;
        default:
            return day;
    }
}

// Matching is exact, case included. An unknown name leaves out untouched, so a caller can preset a
// fallback.
bool themeFromName(std::string_view n, Theme& out) {
    if (n == "day" || n == "city_day" || n == "CityDay") return out = Theme::CityDay, true;
    if (n == "evening" || n == "business_evening" || n == "BusinessEvening")
        return out = Theme::BusinessEvening, true;
    if (n == "night" || n == "port_night" || n == "PortNight") return out = Theme::PortNight, true;
    return false;
}

// Adding 40 and taking the remainder again keeps k in 0 to 39 for negative levels too: -1 gives
// 39, a night level. Levels 0 to 13 are day, 14 to 26 evening, 27 to 39 night, and 40 starts over
// with day.
Theme themeForLevel(int level) {
    // Each block of forty levels walks the three looks in runs, so neighbours share one.
    int k = ((level % 40) + 40) % 40;
    return k < 14 ? Theme::CityDay : k < 27 ? Theme::BusinessEvening : Theme::PortNight;
}

void applyTheme(World& world, Theme theme, GameObject* parent) {
    const ThemeLook& t = themeLook(theme);
    // With a parent, only that parent is searched; without one, the world's roots are, and the
    // last root of that name wins. Creating on a miss means the result always refers to an object.
    auto find = [&](const char* name) -> GameObject& {
        GameObject* o = parent ? parent->findChild(name) : nullptr;
        if (!o && !parent)
            for (GameObject* r : world.roots())
                if (r->name == name) o = r;
        return o ? *o : world.createObject(name, parent);
    };
    GameObject& sunObj = find("Sun");
    auto* sun = sunObj.getComponent<DirectionalLight>();
    // Added only when absent, so applying another theme changes the same light instead of adding a
    // second one.
    if (!sun) sun = &sunObj.addComponent<DirectionalLight>();
    sun->color = t.sunColor;
    sun->intensity = t.sunIntensity;
    sun->shadowStrength = t.shadowStrength;
    sunObj.transform().setLocalEulerAngles(t.sunEuler);
    GameObject& airObj = find("Atmosphere");
    auto* air = airObj.getComponent<Atmosphere>();
    if (!air) air = &airObj.addComponent<Atmosphere>();
    // Replaces the whole block, so fields the new look leaves at their defaults do not keep the
    // previous theme's values.
    air->settings = t.air;
}

// One material serves houses and containers alike, because the rib texture leaves the paint
// unchanged on faces without texture coordinates. The specular is set below the default 0.2.
Material backdropMaterial() {
    return corrugatedMaterial(0.08f);
}

void buildBackdrop(MeshBuilder& solid, MeshBuilder& glow, MeshBuilder& groundOut, Theme theme, Vec2 lot,
                   unsigned seed) {
    Vec2 half = lot * 0.5f;
    // Ground beyond the lot: pavement for the city, concrete for the port.
    Color ground = theme == Theme::PortNight ? rgbHex(0x6B6E72) : rgbHex(0xA9A9A3);
    // Its top lies at y = -0.06, below the lot, and it reaches 80 m past each edge. The green
    // strip by day tops out at -0.04, high enough to cover it without the two surfaces coinciding.
    groundOut.color(ground).box({0, -0.16f, 0}, {lot.x + 160.f, 0.2f, lot.y + 160.f});
    if (theme == Theme::CityDay)
        groundOut.color(rgbHex(0x6FAE4A)).box({0, -0.14f, 0}, {lot.x + 14.f, 0.2f, lot.y + 14.f});
    const float ring = 10.f;
    unsigned n = 0;
    // Calls place at each spot along a side, and place returns how far to move on. The counter n
    // runs on across all four sides, so no two spots share an index.
    auto around = [&](auto&& place) {
        // Walk the four sides of a rectangle `ring` metres outside the lot.
        for (int side = 0; side < 4; ++side) {
            bool alongX = side < 2;
            float s = side % 2 ? 1.f : -1.f;
            float span = (alongX ? lot.x : lot.y) + 2 * ring;
            float off = (alongX ? half.y : half.x) + ring;
            for (float u = -span * 0.5f; u < span * 0.5f;) {
                float step = place(alongX ? Vec3(u, 0, s * off) : Vec3(s * off, 0, u), alongX, s, n++);
                // The 2 m minimum guarantees the walk ends even if place returns zero or less.
                u += std::max(step, 2.f);
            }
        }
    };
    if (theme == Theme::CityDay) {
        static const Color walls[] = {rgbHex(0xF2C6A0), rgbHex(0xBFD7EA), rgbHex(0xF7E3A1),
                                      rgbHex(0xD9C2E8), rgbHex(0xC8E6C9), rgbHex(0xFFCCBC)};
        around([&](Vec3 p, bool alongX, float s, unsigned i) {
            float w = 10.f + 8.f * hash01(seed, i), d = 10.f + 6.f * hash01(seed, i + 50);
            float h = 9.f + 12.f * hash01(seed, i + 100);
            // p is the near corner on the ring, so the centre moves half a width along the side
            // and half a depth outwards. The front wall then lies on the ring, and swapping w and
            // d in the size keeps the width along the side.
            Vec3 c = p + (alongX ? Vec3(w * 0.5f, 0, s * d * 0.5f) : Vec3(s * d * 0.5f, 0, w * 0.5f));
            building(solid, glow, c, alongX ? Vec3(w, h, d) : Vec3(d, h, w), walls[i % 6], rgbHex(0x4E6F8E),
                     false, seed + i);
            if (hash01(seed, i + 7) > 0.4f) {
                Vec3 tp = p - (alongX ? Vec3(0, 0, s * 5.f) : Vec3(s * 5.f, 0, 0)) + Vec3(w * 0.3f, 0, 0);
                // buildTree works around its own origin, so the translation places it; without the
                // pop, later buildings would be shifted as well.
                solid.pushTranslate(tp);
                buildTree(solid, 4.f + 2.f * hash01(seed, i + 9), seed + i);
                solid.pop();
            }
            return w + 1.f;
        });
    } else if (theme == Theme::BusinessEvening) {
        static const Color walls[] = {rgbHex(0x5C6F8A), rgbHex(0x7D8CA3), rgbHex(0x46566E), rgbHex(0x8A97A8)};
        around([&](Vec3 p, bool alongX, float s, unsigned i) {
            float w = 14.f + 10.f * hash01(seed, i), d = 14.f + 8.f * hash01(seed, i + 50);
            float h = 30.f + 60.f * hash01(seed, i + 100);
            // As by day, but set 6 m further back from the ring.
            Vec3 c = p + (alongX ? Vec3(w * 0.5f, 0, s * (d * 0.5f + 6.f))
                                 : Vec3(s * (d * 0.5f + 6.f), 0, w * 0.5f));
            building(solid, glow, c, alongX ? Vec3(w, h, d) : Vec3(d, h, w), walls[i % 4], rgbHex(0x2A3A55),
                     true, seed + i);
            return w + 3.f;
        });
    } else {
        static const Color boxes[] = {rgbHex(0xD84315), rgbHex(0x1565C0), rgbHex(0x2E7D32),
                                      rgbHex(0xF9A825), rgbHex(0x6A1B9A), rgbHex(0x00838F)};
        around([&](Vec3 p, bool alongX, float s, unsigned i) {
            // The cast rounds down: a hash of 0.2 gives 1 container, 0.5 gives 2 and 0.9 gives 4.
            int stack = 1 + int(hash01(seed, i) * 3.5f);
            for (int k = 0; k < stack; ++k) {
                solid.pushTranslate(p + Vec3(0, 2.6f * float(k), 0))
                    .pushRotate(alongX ? 90.f : 0.f, {0, 1, 0});
                // Stepping the colour by 3 out of 6 makes containers that touch in a stack differ:
                // spot 0 alternates between entries 0 and 3.
                buildContainer(solid, boxes[(i + unsigned(k) * 3) % 6], 6.1f, 0.f);
                solid.pop().pop();
            }
            (void)s;
            return 3.f;
        });
        // The opposite yaws turn the long ends of the two beams in opposite directions.
        crane(solid, glow, {-half.x - 30.f, 0, half.y + 10.f}, 90.f);
        crane(solid, glow, {half.x + 34.f, 0, -half.y * 0.3f}, -90.f);
        // Quay edge and dark water beyond it.
        groundOut.color(rgbHex(0x0D2238)).box({0, -0.6f, half.y + 70.f}, {lot.x + 300.f, 0.2f, 60.f});
    }
}

}  // namespace bp::art
