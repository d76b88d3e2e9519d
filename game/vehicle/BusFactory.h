// Builds the player's bus: one object tree with the rigid body, body collider, four
// physics wheels, the controller, an animator and the sound hook-up, and no rendering.
// Art attaches to the named children (all in the bus's frame: +Z forward, +Y up,
// origin on the ground under the middle of the bus):
//   "Body"                 the shell; the collider is a 2.5 x 2.9 x 12 m box over it
//   "Steering"             the steering-wheel model in the cab (turned about its local Y)
//   "Wheel_FR" "Wheel_FL" "Wheel_BR" "Wheel_BL"
//                          the visible wheels: every physics step they are put on the
//                          physics wheel's pose (centre, axle along local X)
//   "COM"                  centre-of-mass marker (no art)
//   "WheelColl_FR" ...     the physics wheels at the suspension tops (no art)
//   "EngineAudio" "Effects" the engine-loop and one-shot sources, when none were passed in
#pragma once

#include <string>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/World.h"
#include "game/vehicle/Buse.h"

namespace bp {

class VehicelController;

struct BusSpawn {
    Vec3 position{0.f};  // ground point under the middle of the bus, world
    float yaw = 0.f;     // degrees; + turns right (clockwise seen from above)
    std::string name = "Bus";
    GameObject* parent = nullptr;
    // Sound hook-up: the sound manager's sources and clips in the game; when a source
    // is left empty the bus gets its own on a child object.
    Ref<AudioSource> sfxSource{}, specialSfxSource{}, bgmSource{};
    AudioClipPtr carStartClip{}, engineClip{};
    // Adds the tuning table object ("BusManualSetting") when the scene holds none.
    bool addTable = true;
};

// The bus's measurements, for callers that place things around it.
struct BusLayout {
    static constexpr float length = 12.f;
    static constexpr float width = 2.5f;
    static constexpr float height = 2.9f;
    static constexpr float clearance = 0.35f;
    static constexpr float wheelbase = 6.f;
    static constexpr float frontAxleZ = 3.3f;
    static constexpr float rearAxleZ = frontAxleZ - wheelbase;
    static constexpr float track = 2.1f;
    static constexpr float wheelRadius = 0.5f;
    static constexpr float mass = 11000.f;
};

// The tuning record the game's table holds (docs/bus.md explains each value).
Buse defaultBusRecord();

// Creates the table object with defaultBusRecord() as its only record.
GameObject& spawnBusTable(World& world);

// Builds the bus; returns its root object (tag "Player", holding the controller).
GameObject& spawnBus(World& world, const BusSpawn& spawn = {});

}  // namespace bp
