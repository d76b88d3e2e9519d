// Putting the art into a World: dressing a bus object tree with the bus meshes, and a
// small showcase lot (ground, lines, a bay, a few obstacles, surroundings, theme) that
// the sandbox, the render tests and the benchmark share. Game-free: the game's scene
// builders add tags, colliders and controllers on top.
#pragma once

#include <string>

#include "core/World.h"
#include "game/art/BusArt.h"
#include "game/art/Themes.h"

namespace bp::art {

// Names of the children dressBus looks for (direct children of the bus root, or
// anywhere below it when not direct).
struct BusPartNames {
    std::string body = "Body";
    std::string wheels[4] = {"Wheel_FL", "Wheel_FR", "Wheel_BL", "Wheel_BR"};  // by BusWheel
    std::string steering = "Steering";
};

// Adds MeshRenderers: paint, glass and lights on the body object (the bus root when
// there is no body child), a wheel on each wheel object, the steering wheel on the
// steering object. Wheel and steering meshes sit at their objects' origins, so whoever
// moves those objects (the wheel poses) moves the meshes. Returns how many of the six
// parts were found.
int dressBus(GameObject& bus, const BusModel& model, const BusPartNames& names = {});

// A stand-alone bus tree with the named children placed from the model: for tests and
// for looking at the art without the physics.
GameObject& spawnBusModel(World& world, const BusModel& model, GameObject* parent = nullptr,
                          const BusPartNames& names = {});

struct ArtLotDesc {
    Theme theme = Theme::CityDay;
    Vec2 size{40.f, 60.f};  // metres (x, z), centred on the origin
    Vec3 bayCenter{0.f, 0.f, 18.f};
    float bayYaw = 0.f;  // degrees
    Vec2 baySize{3.8f, 12.8f};
    bool backdrop = true;
    bool obstacles = true;  // a cone line, barriers, bollards and parked cars
};

struct ArtLot {
    GameObject* root = nullptr;
    GameObject* bay = nullptr;  // the bay object (outline, P, sign)
    GameObject* obstacles = nullptr;
};

ArtLot buildArtLot(World& world, const ArtLotDesc& desc = {});

}  // namespace bp::art
