// Level files into scene objects. Everything here trusts the data: LevelFile has
// validated it where it entered.
#include "game/levels/LevelBuilder.h"

#include <cstdio>
#include <optional>

#include "core/Animator.h"
#include "core/Log.h"
#include "game/levels/BarrierArm.h"
#include "game/levels/LevelDescription.h"
#include "game/levels/LevelProp.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"

namespace levels {

namespace {

bp::Vec3 vec(const Float3& f) {
    return {f.x, f.y, f.z};
}

void place(bp::GameObject& o, const Pose& p) {
    o.transform().localPosition = vec(p.position);
    o.transform().localRotation = bp::AngleAxis(p.yaw, bp::Vec3(0, 1, 0));
}

void prop(bp::GameObject& o, std::string kind, const Float3& size, Theme theme, bool solid) {
    auto& p = o.addComponent<LevelProp>();
    p.kind = std::move(kind);
    p.size = size;
    p.theme = theme;
    p.solid = solid;
}

// A box standing on the object's origin.
bp::ColliderDesc standingBox(const Float3& size, bool trigger) {
    bp::ColliderDesc d;
    d.shape = bp::ColliderShape::Box;
    d.size = vec(size);
    d.center = {0.f, size.y / 2, 0.f};
    d.isTrigger = trigger;
    return d;
}

// What a pushed prop weighs and where its weight sits, for the shapes a bus knocks
// aside. A cone collides as a cylinder of its base, which stands steadier than the
// tapered cone drawn; its weight sits a little higher than a real cone's so that it
// tips over as the drawn one would.
std::optional<bp::RigidBodyDesc> looseBody(Shape shape, const Float3& size) {
    float kg = 0.f, comHeight = 0.5f;  // comHeight: of the prop's height
    switch (shape) {
        case Shape::Cone:
            kg = 4.f, comHeight = 0.4f;
            break;
        case Shape::Bollard:
            kg = 12.f;
            break;
        case Shape::Barrier:
            kg = 45.f, comHeight = 0.4f;
            break;
        default:
            return std::nullopt;
    }
    bp::RigidBodyDesc d;
    d.mass = kg;
    d.centerOfMass = {0.f, size.y * comHeight, 0.f};
    // Scraping plastic on asphalt: a knocked prop's slide and roll die out in a few seconds.
    d.drag = 0.2f;
    d.angularDrag = 0.4f;
    d.startAsleep = true;
    return d;
}

void obstacle(bp::World& world, bp::GameObject& parent, const Obstacle& o, size_t index, Theme theme,
              const LevelBuildOptions& opt) {
    std::string name = "Obstacle_" + std::to_string(index) + "_" + std::string(shapeName(o.shape));
    auto& g = world.createObject(std::move(name), &parent);
    g.tag = "probe";
    place(g, o.pose);
    prop(g, std::string(shapeName(o.shape)), o.size, theme, true);
    if (!opt.colliders) return;
    if (isRound(o.shape)) {
        // Cones and bollards collide as upright cylinders of their base size.
        bp::ColliderDesc d;
        d.shape = bp::ColliderShape::Cylinder;
        d.radius = o.size.x / 2;
        d.height = o.size.y;
        d.axis = 1;
        d.center = {0.f, o.size.y / 2, 0.f};
        // A cone's rubber base grips the asphalt, so a knocked cone trips over instead
        // of skating ahead of the bus upright.
        if (o.shape == Shape::Cone) d.friction = 1.1f;
        g.addComponent<bp::Collider>(d);
    } else {
        g.addComponent<bp::Collider>(standingBox(o.size, false));
    }
    if (!opt.looseProps) return;
    if (auto body = looseBody(o.shape, o.size)) g.addComponent<bp::RigidBody>(*body);
}

void volume(bp::World& world, bp::GameObject& parent, std::string name, std::string tag, const Volume& v,
            const LevelBuildOptions& opt) {
    auto& g = world.createObject(std::move(name), &parent);
    g.tag = std::move(tag);
    place(g, v.pose);
    if (opt.colliders) g.addComponent<bp::Collider>(standingBox(v.size, true));
}

void barrier(bp::World& world, bp::GameObject& holder, const Barrier& b, Theme theme,
             const LevelBuildOptions& opt) {
    place(holder, b.pose);
    // The arm hinges at the top of the post and lies along +X; its animator drives it.
    auto& arm = world.createObject("Arm", &holder);
    arm.tag = "probe";
    arm.transform().localPosition = {0.f, b.armHeight, 0.f};
    auto& anim = arm.addComponent<bp::Animator>();
    anim.SetBool("IsOpen", false);
    anim.SetBool("IsClose", true);
    auto& ctl = arm.addComponent<BarrierArm>();
    ctl.openAngle = b.openAngle;
    ctl.openSeconds = b.openSeconds;
    const float thick = 0.2f;
    prop(arm, "barrier_arm", {b.armLength, thick, thick}, theme, true);
    if (opt.colliders) {
        bp::ColliderDesc d;
        d.shape = bp::ColliderShape::Box;
        d.size = {b.armLength, thick, thick};
        d.center = {b.armLength / 2, 0.f, 0.f};
        arm.addComponent<bp::Collider>(d);
    }
    auto& post = world.createObject("Post", &holder);
    post.tag = "probe";
    const Float3 postSize{0.3f, b.armHeight + 0.25f, 0.3f};
    prop(post, "barrier_post", postSize, theme, true);
    if (opt.colliders) {
        bp::ColliderDesc d;
        d.shape = bp::ColliderShape::Cylinder;
        d.radius = postSize.x / 2;
        d.height = postSize.y;
        d.center = {0.f, postSize.y / 2, 0.f};
        post.addComponent<bp::Collider>(d);
    }
}

}  // namespace

bp::GameObject& LevelBuilder::build(bp::World& world, const LevelData& l, bp::GameObject* parent,
                                    const LevelBuildOptions& opt) {
    bp::World::BuildScope scope(world);
    char name[32];
    std::snprintf(name, sizeof name, "Level_%03d", l.level);
    auto& root = opt.asTemplate ? world.createTemplate(name) : world.createObject(name, parent);
    root.addComponent<LevelDescription>().isreveseCheck = l.isreveseCheck;

    auto& start = world.createObject("StartPoint", &root);
    place(start, l.start);

    auto& barrierHolder = world.createObject("Barrier", &root);
    if (l.hasBarrier) barrier(world, barrierHolder, l.barrier, l.theme, opt);

    auto& after = world.createObject("AfterBrake", &root);
    for (size_t i = 0; i < l.afterBrake.size(); ++i) obstacle(world, after, l.afterBrake[i], i, l.theme, opt);

    auto& obstacles = world.createObject("Obstacles", &root);
    for (size_t i = 0; i < l.obstacles.size(); ++i)
        obstacle(world, obstacles, l.obstacles[i], i, l.theme, opt);

    volume(world, root, "Finish", "finish", l.finish, opt);

    auto& triggers = world.createObject("Triggers", &root);
    for (const Trigger& t : l.triggers) volume(world, triggers, t.tag, t.tag, t.volume, opt);

    auto& decorations = world.createObject("Decorations", &root);
    if (opt.decorations) {
        for (size_t i = 0; i < l.decorations.size(); ++i) {
            const Decoration& d = l.decorations[i];
            auto& g = world.createObject(d.kind + "_" + std::to_string(i), &decorations);
            place(g, d.pose);
            prop(g, d.kind, d.size, l.theme, false);
        }
    }

    auto& ground = world.createObject("Ground", &root);
    ground.transform().localPosition = {l.groundCenterX, 0.f, l.groundCenterZ};
    if (opt.ground) {
        const Float3 size{l.groundWidth, 0.f, l.groundLength};
        prop(ground, "ground", size, l.theme, false);
        if (opt.colliders) {
            // A slab whose top is the lot surface at y = 0.
            bp::ColliderDesc d;
            d.shape = bp::ColliderShape::Box;
            d.size = {l.groundWidth, 1.f, l.groundLength};
            d.center = {0.f, -0.5f, 0.f};
            ground.addComponent<bp::Collider>(d);
        }
    }
    return root;
}

namespace {

// One place turns a parse into a build or a logged error, for files and for text alike.
LevelLoadResult buildParsed(bp::World& world, LevelParseResult parsed, bp::GameObject* parent,
                            const LevelBuildOptions& options) {
    LevelLoadResult out;
    if (!parsed) {
        out.error = parsed.error;
        bp::Log::get().error("level: " + out.error.text());
        return out;
    }
    out.level = &LevelBuilder::build(world, *parsed.level, parent, options);
    return out;
}

}  // namespace

LevelLoadResult LevelBuilder::loadText(bp::World& world, std::string_view text, std::string_view fileName,
                                       bp::GameObject* parent, const LevelBuildOptions& options) {
    return buildParsed(world, parseLevel(text, fileName), parent, options);
}

LevelLoadResult LevelBuilder::load(bp::World& world, const std::string& path, bp::GameObject* parent,
                                   const LevelBuildOptions& options) {
    return buildParsed(world, readLevelFile(path), parent, options);
}

bool LevelBuilder::pushable(Shape shape) {
    return looseBody(shape, {1.f, 1.f, 1.f}).has_value();
}

std::string LevelBuilder::pathFor(const std::string& dir, int level) {
    return dir + "/" + levelFileName(level);
}

}  // namespace levels
