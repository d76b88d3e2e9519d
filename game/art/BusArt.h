// The player's bus, built in code: a rounded city bus with a tinted glass band, doors on
// the kerb (+X) side, mirrors, a livery, lights, a cab with a steering wheel, and wheels
// made separately so they can steer and spin. Bus space: +Z forward, +X right, +Y up,
// origin on the ground under the middle of the bus.
#pragma once

#include <array>

#include "render/Material.h"
#include "render/MeshBuilder.h"

namespace bp::art {

struct BusStyle {
    float length = 12.f;                    // metres, bumper to bumper (mirrors stick out a little more)
    float width = 2.5f;                     // metres, without mirrors
    float height = 3.25f;                   // metres, ground to roof
    float wheelbase = 6.f;                  // metres between the axles
    float frontAxleZ = 3.3f;                // metres ahead of the origin
    float wheelRadius = 0.5f;               // metres
    float wheelWidth = 0.34f;               // metres
    float track = 2.1f;                     // metres between the wheel centres across
    Vec3 steeringWheel{-0.6f, 1.9f, 5.1f};  // hub, bus space
    Color body = rgbHex(0xFFB300);
    Color roof = rgbHex(0xFFC21F);
    Color livery = rgbHex(0x1E5BD8);
    Color liveryAccent = rgbHex(0xE53935);
    Color glass = rgbHex(0x2B4A6B);
    Color trim = rgbHex(0x2E3238);
};

// Wheel order, as the controller names them.
enum class BusWheel { FrontLeft, FrontRight, BackLeft, BackRight };

struct BusModel {
    MeshPtr body;           // opaque paint, trim, bumpers, mirrors, interior
    MeshPtr glass;          // windows; draw with glassMaterial()
    MeshPtr lights;         // head, tail and sign lamps; draw with lightsMaterial()
    MeshPtr beams;          // the light the lamps throw on the ground; draw with beamMaterial()
    MeshPtr wheel;          // one wheel around its own centre, axle along X, tread pattern to show spin
    MeshPtr steeringWheel;  // the rim lies in the XZ plane and turns about its Y axis
    std::array<Vec3, 4> wheelCenters{};  // bus space, by BusWheel
    Vec3 steeringWheelPosition{0.f};     // bus space, the hub (a bus's wheel lies almost flat)
};

BusModel buildBus(const BusStyle& style = {});

// The pieces, for anyone building a variant.
void buildBusBody(MeshBuilder& b, const BusStyle& s);
void buildBusGlass(MeshBuilder& b, const BusStyle& s);
void buildBusLights(MeshBuilder& b, const BusStyle& s);
// Soft pools on the ground ahead of the head lamps and behind the tail lamps, in the
// lamps' colours (uv 0..1 over each pool for the pool texture).
void buildBusBeams(MeshBuilder& b, const BusStyle& s);
void buildWheel(MeshBuilder& b, float radius, float width, Color tyre = rgbHex(0x25272B),
                Color rim = rgbHex(0xD5D9DE));
void buildSteeringWheel(MeshBuilder& b, float radius, Color rim = rgbHex(0x1F2226));

Material paintMaterial();
Material glassMaterial();
// The lamps glow brighter, and the cabin lights up warm behind the glass, as the
// atmosphere's lights come on; the beams are there only then.
Material lightsMaterial();
Material beamMaterial();

}  // namespace bp::art
