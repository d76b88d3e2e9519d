// The contents of one level file, as plain data: what the loader builds into scene
// objects, what levelgen writes and what levelcheck drives along. No engine objects
// live here, so the parser can be fuzzed and the generator run without a World.
// The file format is documented in docs/levels.md.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/art/Theme.h"

namespace levels {

inline constexpr int kFormatVersion = 1;
inline constexpr int kLevelCount = 120;

// Plain float triple so the data stays independent of the math library.
struct Float3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Float3&) const = default;
};

// Position of an object's footprint centre on the ground, and its heading.
struct Pose {
    Float3 position;  // metres; y is the height of the object's base (0 on the ground)
    float yaw = 0;    // degrees about +Y, positive turns +Z towards +X (right), [-360, 360]
    bool operator==(const Pose&) const = default;
};

enum class Shape { Box, Cylinder, Cone, Barrier, Bollard, Car, Wall, Kerb };
inline constexpr std::array<std::string_view, 8> kShapeNames = {"box",     "cylinder", "cone", "barrier",
                                                                "bollard", "car",      "wall", "kerb"};
std::string_view shapeName(Shape s);
// Round shapes (cylinder, cone, bollard) use size.x as their diameter.
bool isRound(Shape s);
// The size a shape gets when the file leaves it out (metres, x width, y height, z length),
// the same the art gives the kind (game/art/PropKinds.h).
Float3 defaultSize(Shape s);
// Box, wall and kerb have no sensible default for a level: the file must give their size.
bool sizeRequired(Shape s);

// The level's look; the art draws it, the file names it.
using Theme = bp::art::Theme;
inline constexpr std::array<std::string_view, 3> kThemeNames = {"city_day", "business_evening", "port_night"};
std::string_view themeName(Theme t);

// A solid obstacle: tagged "probe", so touching it fails the level.
struct Obstacle {
    Shape shape = Shape::Box;
    Pose pose;
    Float3 size;  // metres: x width, y height, z length (round shapes: x is the diameter)
    bool operator==(const Obstacle&) const = default;
};

// A trigger box (finish or tutorial prompt), centred on pose.position + size.y / 2.
struct Volume {
    Pose pose;
    Float3 size;  // metres
    bool operator==(const Volume&) const = default;
};

struct Trigger {
    std::string tag;  // "SteerTrigger" or "BreakTrigger"
    Volume volume;
    bool operator==(const Trigger&) const = default;
};

// Something to look at that nothing collides with (trees, lamps, painted lines).
struct Decoration {
    std::string kind;  // free-form name the visualiser maps to art; [a-z0-9_], 1..32 chars
    Pose pose;
    Float3 size;  // metres, 0 = the visualiser's default
    bool operator==(const Decoration&) const = default;
};

// The lifting barrier of the brake lesson: an arm across the road hinged on a post.
// Built as child 1 of the level; its child 0 is the arm with the animator.
struct Barrier {
    Pose pose;                 // the hinge post's foot; the arm points along the post's +X
    float armLength = 7.f;     // metres, (0.5, 30]
    float armHeight = 1.1f;    // metres above the ground, (0.2, 4]
    float openAngle = 85.f;    // degrees the arm swings up, (0, 90]
    float openSeconds = 1.5f;  // time to open or close, (0, 10]
    bool operator==(const Barrier&) const = default;
};

// One point of the reference route a driver can follow to the bay.
struct Waypoint {
    float x = 0, z = 0;  // metres, on the ground
    int direction = 1;   // +1 forward, -1 reverse while driving towards this point
    float speed = 2.f;   // target speed in metres per second towards this point, (0, 10]
    bool operator==(const Waypoint&) const = default;
};

struct LevelData {
    int format = kFormatVersion;
    int level = 0;  // 0..119
    std::string name;
    Theme theme = Theme::CityDay;
    bool isreveseCheck = false;
    float groundWidth = 60.f, groundLength = 100.f;  // metres, (1, 2000]
    float groundCenterX = 0.f, groundCenterZ = 0.f;  // metres
    Pose start;
    Volume finish;
    std::vector<Obstacle> obstacles;
    std::vector<Trigger> triggers;
    bool hasBarrier = false;
    Barrier barrier;
    std::vector<Obstacle> afterBrake;  // the layout once the brake step is done (child 2)
    std::vector<Decoration> decorations;
    std::vector<Waypoint> route;
    bool operator==(const LevelData&) const = default;
};

// "level_007.json" for 7.
std::string levelFileName(int level);

}  // namespace levels
