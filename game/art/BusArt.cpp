#include "game/art/BusArt.h"

#include <cmath>
#include <vector>

#include "game/art/GroundArt.h"

namespace bp::art {

namespace {
// Handy spans of the body, all derived from the style so a longer bus stays in proportion.
struct Frame {
    float zFront, zBack, halfW, floorY, beltY, roofY, top;
    explicit Frame(const BusStyle& s)
        : zFront(s.length * 0.5f),
          zBack(-s.length * 0.5f),
          halfW(s.width * 0.5f),
          floorY(s.wheelRadius * 0.7f),
          beltY(s.height * 0.42f),
          roofY(s.height * 0.86f),
          top(s.height) {}
};
}  // namespace

void buildBusBody(MeshBuilder& b, const BusStyle& s) {
    Frame f(s);
    float len = f.zFront - f.zBack, midZ = (f.zFront + f.zBack) * 0.5f;
    // Lower body up to the window line: a side profile with the wheel arches cut out,
    // extruded across the width, so the tyres show.
    float axleF = s.frontAxleZ, axleB = s.frontAxleZ - s.wheelbase;
    float archR = s.wheelRadius * 1.22f, cy = s.wheelRadius;
    float a0 = std::asin(Clamp((f.floorY - cy) / archR, -1.f, 1.f));
    std::vector<Vec2> side = {{f.zBack, f.floorY}};
    for (float axle : {axleB, axleF})
        for (int i = 0; i <= 10; ++i) {
            float a = (kPi - a0) + (a0 - (kPi - a0)) * float(i) / 10.f;  // over the top, back to front
            side.push_back({axle + std::cos(a) * archR, cy + std::sin(a) * archR});
        }
    side.insert(side.end(), {{f.zFront, f.floorY}, {f.zFront, f.beltY}, {f.zBack, f.beltY}});
    b.pushRotate(-90.f, {0, 1, 0});
    b.color(s.body).extrude(side, -f.halfW, f.halfW);
    b.pop();
    // Dark wheel wells inside the arches.
    for (float z : {axleF, axleB})
        b.color(rgbHex(0x1A1C20))
            .box({0, (f.floorY + cy + archR) * 0.5f, z},
                 {s.width - 0.9f, cy + archR - f.floorY, archR * 2.f});
    // Roof slab and the air-conditioning pod on it.
    b.color(s.roof).box({0, (f.roofY + f.top) * 0.5f, midZ}, {s.width, f.top - f.roofY, len}, 0.18f);
    b.color(rgbHex(0xE0E3E6))
        .box({0, f.top + 0.12f, midZ - 1.0f}, {s.width * 0.6f, 0.26f, len * 0.32f}, 0.08f);
    // Pillars between the side windows, and the corner posts.
    float glassH = f.roofY - f.beltY;
    int bays = std::max(3, int(len / 1.6f));
    for (int i = 0; i <= bays; ++i) {
        float z = f.zBack + 0.25f + (len - 0.5f) * float(i) / float(bays);
        for (float sx : {-1.f, 1.f})
            b.color(s.body).box({sx * (f.halfW - 0.02f), (f.beltY + f.roofY) * 0.5f, z},
                                {0.1f, glassH + 0.02f, 0.16f});
    }
    for (float z : {f.zFront - 0.08f, f.zBack + 0.08f})
        for (float sx : {-1.f, 1.f})
            b.color(s.body).box({sx * (f.halfW - 0.1f), (f.beltY + f.roofY) * 0.5f, z},
                                {0.2f, glassH + 0.02f, 0.16f});
    // Livery: a broad band along the lower body and a thin accent above it, both sides.
    // The band stops at the arches.
    const float gaps[][2] = {{f.zBack + 0.3f, axleB - archR - 0.12f},
                             {axleB + archR + 0.12f, axleF - archR - 0.12f},
                             {axleF + archR + 0.12f, f.zFront - 0.3f}};
    for (float sx : {-1.f, 1.f}) {
        for (const auto& g : gaps)
            if (g[1] > g[0])
                b.color(s.livery).box(
                    {sx * (f.halfW + 0.005f), f.floorY + (f.beltY - f.floorY) * 0.45f, (g[0] + g[1]) * 0.5f},
                    {0.02f, (f.beltY - f.floorY) * 0.34f, g[1] - g[0]});
        b.color(s.liveryAccent)
            .box({sx * (f.halfW + 0.006f), f.beltY - 0.12f, midZ - 0.2f}, {0.02f, 0.07f, len * 0.86f});
    }
    // Front and rear: bumpers, a livery chevron under the windscreen, the number plates.
    b.color(s.trim).box({0, f.floorY + 0.12f, f.zFront + 0.03f}, {s.width + 0.04f, 0.3f, 0.2f}, 0.06f);
    b.color(s.trim).box({0, f.floorY + 0.12f, f.zBack - 0.03f}, {s.width + 0.04f, 0.3f, 0.2f}, 0.06f);
    b.color(s.livery).box({0, f.beltY - 0.3f, f.zFront + 0.005f}, {s.width * 0.7f, 0.16f, 0.02f});
    b.color(rgbHex(0xF5F5F5)).box({0, f.floorY + 0.42f, f.zFront + 0.01f}, {0.6f, 0.16f, 0.02f});
    b.color(rgbHex(0xFFD54F)).box({0, f.floorY + 0.42f, f.zBack - 0.01f}, {0.6f, 0.16f, 0.02f});
    // Arch trims: a dark lip around each cut-out.
    for (float axle : {axleF, axleB})
        for (float sx : {-1.f, 1.f}) {
            std::vector<Vec2> lip;
            for (int i = 0; i <= 10; ++i) {
                float a = (kPi - a0) + (a0 - (kPi - a0)) * float(i) / 10.f;
                lip.push_back({axle + std::cos(a) * archR, cy + std::sin(a) * archR});
            }
            for (int i = 10; i >= 0; --i) {
                float a = (kPi - a0) + (a0 - (kPi - a0)) * float(i) / 10.f;
                lip.push_back({axle + std::cos(a) * (archR + 0.08f), cy + std::sin(a) * (archR + 0.08f)});
            }
            b.pushRotate(-90.f, {0, 1, 0});
            b.color(s.trim).extrude(lip, sx > 0 ? -f.halfW - 0.012f : f.halfW - 0.01f,
                                    sx > 0 ? -f.halfW + 0.01f : f.halfW + 0.012f);
            b.pop();
        }
    // Door frames on the kerb side (+X): one at the front, one mid-way.
    float doorW = 1.15f;
    for (float z : {f.zFront - 1.0f, midZ + 0.4f}) {
        b.color(s.trim).box({f.halfW + 0.012f, (f.floorY + f.roofY) * 0.5f, z},
                            {0.02f, f.roofY - f.floorY - 0.05f, doorW + 0.12f});
        b.color(rgbHex(0x9EA7B0))
            .box({f.halfW + 0.03f, (f.floorY + f.roofY) * 0.5f, z},
                 {0.02f, f.roofY - f.floorY - 0.15f, 0.05f});
    }
    // Mirrors on arms ahead of the front corners.
    for (float sx : {-1.f, 1.f}) {
        Vec3 root(sx * (f.halfW - 0.05f), f.roofY - 0.25f, f.zFront - 0.1f);
        Vec3 tip(sx * (f.halfW + 0.28f), f.roofY - 0.2f, f.zFront + 0.22f);
        b.color(s.trim).cylinderBetween(root, tip, 0.035f, 6, false);
        b.color(s.trim).box(tip + Vec3(0, -0.28f, 0), {0.09f, 0.46f, 0.22f}, 0.03f);
        b.color(rgbHex(0x8FB4D9)).box(tip + Vec3(0, -0.28f, -0.115f), {0.07f, 0.38f, 0.01f});
    }
    // Cab and cabin seen through the glass: floor, dashboard, driver's seat, seat rows.
    b.color(rgbHex(0x5B6169)).box({0, f.beltY - 0.35f, midZ}, {s.width - 0.12f, 0.06f, len - 0.3f});
    Vec3 hub = s.steeringWheel;
    float dashZ = std::min(hub.z + 0.5f, f.zFront - 0.3f);
    b.color(rgbHex(0x30343A)).box({0, f.beltY + 0.05f, dashZ}, {s.width - 0.2f, 0.5f, 0.45f}, 0.06f);
    b.color(rgbHex(0x3949AB)).box({hub.x, f.beltY + 0.1f, hub.z - 0.75f}, {0.55f, 0.9f, 0.2f}, 0.05f);
    for (float z = hub.z - 2.0f; z > f.zBack + 0.8f; z -= 1.2f)
        for (float sx : {-1.f, 1.f})
            b.color(rgbHex(0xE53935))
                .box({sx * (f.halfW - 0.55f), f.beltY + 0.05f, z}, {0.8f, 0.8f, 0.18f}, 0.05f);
    // Steering column from the dashboard up to the hub.
    b.color(rgbHex(0x1F2226))
        .cylinderBetween(hub + Vec3(0, -0.05f, 0), Vec3(hub.x, f.beltY + 0.2f, dashZ - 0.1f), 0.04f, 6,
                         false);
}

void buildBusGlass(MeshBuilder& b, const BusStyle& s) {
    Frame f(s);
    float len = f.zFront - f.zBack, midZ = (f.zFront + f.zBack) * 0.5f;
    float glassH = f.roofY - f.beltY;
    b.color(s.glass);
    // Side bands and the windscreen, which reaches lower so the cab is visible.
    for (float sx : {-1.f, 1.f})
        b.box({sx * (f.halfW - 0.04f), (f.beltY + f.roofY) * 0.5f, midZ}, {0.02f, glassH, len - 0.3f});
    b.box({0, (f.beltY - 0.25f + f.roofY) * 0.5f, f.zFront - 0.03f}, {s.width - 0.3f, glassH + 0.25f, 0.02f});
    b.box({0, (f.beltY + f.roofY) * 0.5f + 0.1f, f.zBack + 0.03f}, {s.width - 0.5f, glassH * 0.7f, 0.02f});
    // The doors are glazed almost to the ground.
    for (float z : {f.zFront - 1.0f, midZ + 0.4f})
        b.box({f.halfW + 0.02f, (f.floorY + 0.1f + f.roofY) * 0.5f, z},
              {0.01f, f.roofY - f.floorY - 0.2f, 1.1f});
}

void buildBusLights(MeshBuilder& b, const BusStyle& s) {
    Frame f(s);
    for (float sx : {-1.f, 1.f}) {
        b.color(rgbHex(0xFFF6D5))
            .box({sx * (f.halfW - 0.32f), f.floorY + 0.45f, f.zFront + 0.02f}, {0.42f, 0.2f, 0.03f}, 0.02f);
        b.color(rgbHex(0xFFA726))
            .box({sx * (f.halfW - 0.08f), f.floorY + 0.45f, f.zFront + 0.02f}, {0.08f, 0.2f, 0.03f});
        b.color(rgbHex(0xFF1744))
            .box({sx * (f.halfW - 0.25f), f.floorY + 0.55f, f.zBack - 0.02f}, {0.3f, 0.34f, 0.03f}, 0.02f);
    }
    // Destination sign over the windscreen.
    b.color(rgbHex(0xFF9100)).box({0, f.roofY + 0.14f, f.zFront + 0.01f}, {s.width * 0.7f, 0.22f, 0.03f});
}

void buildWheel(MeshBuilder& b, float radius, float width, Color tyre, Color rim) {
    // Built around +Y, then laid on its side so the axle runs along X.
    b.pushRotate(90.f, {0, 0, 1});
    b.pushTranslate({0, -width * 0.5f, 0});
    b.color(tyre).cylinder(radius, width, 16, false, true);
    b.color(rim).cylinder(radius * 0.62f, width + 0.02f, 10, false, true);
    b.color(rgbHex(0x8A9098)).cylinder(radius * 0.2f, width + 0.05f, 8, false, true);
    b.pop();
    // Five spokes on both faces and tread blocks: a spinning wheel has to look it.
    for (float side : {-1.f, 1.f})
        for (int i = 0; i < 5; ++i) {
            float a = 72.f * float(i);
            b.pushRotate(a, {0, 1, 0});
            b.color(rgbHex(0x6B7178))
                .box({0, side * (width * 0.5f + 0.015f), radius * 0.38f},
                     {radius * 0.14f, 0.02f, radius * 0.36f});
            b.pop();
        }
    for (int i = 0; i < 16; ++i) {
        b.pushRotate(22.5f * float(i) + 11.25f, {0, 1, 0});
        b.color(rgbHex(0x1A1B1E)).box({0, 0, radius * 0.985f}, {width * 0.18f, width * 0.9f, 0.05f});
        b.pop();
    }
    b.pop();
}

void buildSteeringWheel(MeshBuilder& b, float radius, Color rim) {
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        float a0 = 2 * kPi * float(i) / float(n), a1 = 2 * kPi * float(i + 1) / float(n);
        b.color(rim).cylinderBetween({std::cos(a0) * radius, 0, std::sin(a0) * radius},
                                     {std::cos(a1) * radius, 0, std::sin(a1) * radius}, radius * 0.12f, 6,
                                     false);
    }
    // Three spokes and a bright hub so its turn reads from outside.
    for (float deg : {0.f, 180.f, 270.f}) {
        float a = deg * kDeg2Rad;
        b.color(rgbHex(0x3A3F46))
            .cylinderBetween({0, 0, 0}, {std::cos(a) * radius, 0, std::sin(a) * radius}, radius * 0.07f, 5,
                             false);
    }
    b.color(rgbHex(0xFFB300)).cylinder(radius * 0.22f, radius * 0.12f, 8, false);
}

Material paintMaterial() {
    Material m;
    m.specular = 0.35f;
    m.shininess = 40.f;
    return m;
}

Material glassMaterial() {
    Material m;
    m.baseColor = Color(1.f, 1.f, 1.f, 0.55f);
    m.emissive = rgbHex(0xFFE3B0);  // the cabin lights, seen through the glass
    m.emissiveStrength = 0.f;
    m.emissiveLightsOn = 0.32f;
    m.blend = BlendMode::Alpha;
    m.specular = 0.9f;
    m.shininess = 90.f;
    m.doubleSided = true;
    return m;
}

Material lightsMaterial() {
    Material m;
    m.emissive = Color(1.f);
    m.emissiveStrength = 0.9f;
    m.emissiveLightsOn = 1.6f;
    m.specular = 0.2f;
    return m;
}

Material beamMaterial() {
    Material m = lightPoolMaterial(Color(1.f), 0.55f);
    m.lightsOnly = true;
    return m;
}

void buildBusBeams(MeshBuilder& b, const BusStyle& s) {
    Frame f(s);
    // Long pools ahead of each head lamp, meeting in the middle a few metres out.
    for (float sx : {-1.f, 1.f})
        b.color(rgbHex(0xFFF1D0))
            .quadXZ({sx * (f.halfW - 0.6f), 0.05f, f.zFront + 5.2f}, {3.6f, 10.f}, sx * -4.f);
    b.color(rgbHex(0x9A1010)).quadXZ({0.f, 0.05f, f.zBack - 1.f}, {s.width + 0.4f, 2.2f});
}

BusModel buildBus(const BusStyle& s) {
    BusModel m;
    MeshBuilder body, glass, lights, wheel, steer;
    buildBusBody(body, s);
    buildBusGlass(glass, s);
    buildBusLights(lights, s);
    MeshBuilder beams;
    buildBusBeams(beams, s);
    buildWheel(wheel, s.wheelRadius, s.wheelWidth);
    buildSteeringWheel(steer, 0.23f);
    m.body = body.build("bus_body");
    m.glass = glass.build("bus_glass");
    m.lights = lights.build("bus_lights");
    m.beams = beams.build("bus_beams");
    m.wheel = wheel.build("bus_wheel");
    m.steeringWheel = steer.build("bus_steering_wheel");
    float hx = s.track * 0.5f, zf = s.frontAxleZ, zb = s.frontAxleZ - s.wheelbase, y = s.wheelRadius;
    m.wheelCenters[size_t(BusWheel::FrontLeft)] = {-hx, y, zf};
    m.wheelCenters[size_t(BusWheel::FrontRight)] = {hx, y, zf};
    m.wheelCenters[size_t(BusWheel::BackLeft)] = {-hx, y, zb};
    m.wheelCenters[size_t(BusWheel::BackRight)] = {hx, y, zb};
    m.steeringWheelPosition = s.steeringWheel;
    return m;
}

}  // namespace bp::art
