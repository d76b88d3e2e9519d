// Builds a level's scene objects from its file: the level object a level controller
// copies as the level's template. Children, in order:
//   0 "StartPoint"   the bus's start pose (local position and rotation)
//   1 "Barrier"      the brake lesson's barrier: child 0 "Arm" carries the animator
//                    ("IsOpen", "IsClose") and the arm's collider; child 1 "Post".
//                    Empty on levels without one.
//   2 "AfterBrake"   the layout used once the brake step is done (empty when unused)
//   3 "Obstacles"    solid bodies tagged "probe"; cones, bollards and road barriers are
//                    light loose bodies, asleep until the bus knocks them, the rest static
//   4 "Finish"       the parking volume, a trigger tagged "finish"
//   5 "Triggers"     tutorial prompts ("SteerTrigger", "BreakTrigger"), triggers
//   6 "Decorations"  scenery without colliders
//   7 "Ground"       the lot's surface, solid, untagged
// The root carries a LevelDescription (the reverse-start flag) and sits at the origin
// without rotation, so the start marker's local pose is also its world pose.
#pragma once

#include <string>

#include "core/World.h"
#include "game/levels/LevelData.h"
#include "game/levels/LevelFile.h"

namespace levels {

struct LevelBuildOptions {
    bool colliders = true;    // physics colliders and triggers (off for a picture-only build)
    bool decorations = true;  // scenery objects
    bool ground = true;       // the ground's collider and prop
    // Cones, bollards and road barriers as loose bodies (false: static like the rest,
    // the physics benchmark's baseline).
    bool looseProps = true;
    // Build it among the World's templates (inactive, outside every scene, no physics)
    // for a level controller to copy with World::instantiate; `parent` is then ignored.
    bool asTemplate = false;
};

struct LevelLoadResult {
    bp::GameObject* level = nullptr;  // valid for this frame; keep a Ref beyond it
    LevelError error;                 // set when level is null
    explicit operator bool() const { return level != nullptr; }
};

class LevelBuilder {
  public:
    enum Child : size_t {
        StartPoint,
        BarrierChild,
        AfterBrake,
        Obstacles,
        Finish,
        Triggers,
        Decorations,
        Ground
    };

    // Builds already validated data under `parent` (the scene root when null).
    static bp::GameObject& build(bp::World& world, const LevelData& level, bp::GameObject* parent = nullptr,
                                 const LevelBuildOptions& options = {});
    // Reads, validates and builds the file at `path`. A bad file builds nothing and
    // returns an error naming the file and the field, which is also logged.
    static LevelLoadResult load(bp::World& world, const std::string& path, bp::GameObject* parent = nullptr,
                                const LevelBuildOptions& options = {});
    // The same for text already in memory; `fileName` labels errors.
    static LevelLoadResult loadText(bp::World& world, std::string_view text, std::string_view fileName,
                                    bp::GameObject* parent = nullptr, const LevelBuildOptions& options = {});
    // Whether obstacles of `shape` are loose bodies the bus pushes aside (cones, bollards,
    // road barriers) rather than static ones (walls, buildings, containers, cars, kerbs).
    static bool pushable(Shape shape);
    // "assets/levels/level_007.json" under `dir` for level 7.
    static std::string pathFor(const std::string& dir, int level);
};

}  // namespace levels
