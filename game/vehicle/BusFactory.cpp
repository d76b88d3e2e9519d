/*
 * Assembles the bus as a tree of objects and components, and the tuning table that goes with it.
 * spawnBus first makes sure a table exists if asked to, then builds the root with its body and
 * collider, then the controller, whose references are filled in as the wheels and sound sources
 * are created. The measurements come from BusLayout, and the wheel heights are computed from the
 * spring, the mass and the centre of mass, so these have to change together.
 */
#include "game/vehicle/BusFactory.h"

#include "core/Animator.h"
#include "game/vehicle/BusManualSetting.h"
#include "game/vehicle/VehicelController.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "physics/WheelCollider.h"

namespace bp {

namespace {

constexpr float kTravel = 0.3f;
constexpr JointSpring kSpring{.spring = 180000.f, .damper = 25000.f, .targetPosition = 0.25f};
// Used three times: by the rigid body, by the COM marker and by the axle loads in hardPointHeight.
// Moving it also shifts the wheel mounts.
constexpr Vec3 kCom{0.f, 1.0f, -0.3f};

// Suspension top for a wheel that rests on the ground: the spring's sag under this
// axle's share of the weight, so the bus stands level.
float hardPointHeight(float axleZ) {
    // Lever rule: an axle carries the weight share of the other axle's distance to the COM.
    const float frontShare = (kCom.z - BusLayout::rearAxleZ) / BusLayout::wheelbase;
    // The centre of mass lies 2.4 m ahead of the rear axle on a 6 m wheelbase, so the front axle
    // carries 0.4 of the weight and the rear 0.6.
    const float axleShare = axleZ > 0 ? frontShare : 1.f - frontShare;
    // The final half splits the axle's load between its two wheels.
    const float load = BusLayout::mass * 9.81f * axleShare * 0.5f;
    // Front wheel: 0.25 * 0.3 = 0.075 m, plus 21582 N / 180000 = 0.12 m, gives about 0.195 m. The
    // more heavily loaded rear gives about 0.255 m.
    const float compression = kSpring.targetPosition * kTravel + load / kSpring.spring;
    // The mount sits above the wheel centre by the travel still left: about 0.605 m in front and
    // 0.545 m at the rear.
    return BusLayout::wheelRadius + (kTravel - compression);
}

}  // namespace

Buse defaultBusRecord() {
    return Buse{
        .DefaultBrakeForce = 6000,
        .Gears = {Gear{1, 15, 2600}, Gear{2, 30, 2200}, Gear{3, 45, 1800}, Gear{4, 60, 1400}},
        .TurnForce = 0.f,
        .BackToNormalTurnForce = 1.f,
        .UpgradedMaxSpeed = 10,
    };
}

GameObject& spawnBusTable(World& world) {
    World::BuildScope scope(world);
    GameObject& o = world.createObject("BusManualSetting");
    o.addComponent<BusManualSetting>().Buses = {defaultBusRecord()};
    return o;
}

GameObject& spawnBus(World& world, const BusSpawn& spawn) {
    World::BuildScope scope(world);
    // An existing table is left as it is, so its records win over the default one.
    if (spawn.addTable && !world.findObjectOfType<BusManualSetting>(true)) spawnBusTable(world);

    GameObject& bus = world.createObject(spawn.name, spawn.parent);
    bus.tag = "Player";
    bus.transform().setPosition(spawn.position);
    bus.transform().setRotation(AngleAxis(spawn.yaw, Vec3(0, 1, 0)));

    bus.addComponent<RigidBody>(
        RigidBodyDesc{.mass = BusLayout::mass, .angularDrag = 0.05f, .centerOfMass = kCom});
    ColliderDesc shell;
    // Half the height is added to the clearance because this is the box's centre: 0.35 + 1.45 =
    // 1.8, so the box spans 0.35 to 3.25 m.
    shell.center = {0.f, BusLayout::clearance + BusLayout::height * 0.5f, 0.f};
    shell.size = {BusLayout::width, BusLayout::height, BusLayout::length};
    shell.friction = 0.5f;
    bus.addComponent<Collider>(shell);
    Animator& anim = bus.addComponent<Animator>();
    anim.SetBool("isNotBreak", true);

    world.createObject("Body", &bus);
    GameObject& com = world.createObject("COM", &bus);
    com.transform().localPosition = kCom;
    GameObject& steering = world.createObject("Steering", &bus);
    steering.transform().localPosition = {-0.6f, 1.9f, BusLayout::length * 0.5f - 0.9f};

    VehicelController& vc = bus.addComponent<VehicelController>();
    vc.COM = &com;
    vc.Steering = &steering;
    vc.playeranim = &anim;

    struct Corner {
        const char* coll;
        const char* model;
        float x, z;
        Ref<WheelCollider>* wheelSlot;
        Ref<GameObject>* modelSlot;
    };
    const float halfTrack = BusLayout::track * 0.5f;
    // Each row points at the controller's own fields, so the loop below fills them in directly.
    Corner corners[] = {
        {"WheelColl_FR", "Wheel_FR", halfTrack, BusLayout::frontAxleZ, &vc.WheelColl_FR, &vc.Wheel_FR},
        {"WheelColl_FL", "Wheel_FL", -halfTrack, BusLayout::frontAxleZ, &vc.WheelColl_FL, &vc.Wheel_FL},
        {"WheelColl_BR", "Wheel_BR", halfTrack, BusLayout::rearAxleZ, &vc.WheelColl_BR, &vc.Wheel_BR},
        {"WheelColl_BL", "Wheel_BL", -halfTrack, BusLayout::rearAxleZ, &vc.WheelColl_BL, &vc.Wheel_BL},
    };
    for (const Corner& c : corners) {
        GameObject& wo = world.createObject(c.coll, &bus);
        wo.transform().localPosition = {c.x, hardPointHeight(c.z), c.z};
        *c.wheelSlot = &wo.addComponent<WheelCollider>(WheelColliderDesc{
            .radius = BusLayout::wheelRadius,
            .suspensionDistance = kTravel,
            .suspensionSpring = kSpring,
            .forwardFriction = 1.0f,
            .sidewaysFriction = 1.0f,
        });
        // Parented to the bus, not to the physics wheel, so its height is the plain wheel radius,
        // which is where the sagged suspension holds the wheel centre.
        GameObject& model = world.createObject(c.model, &bus);
        model.transform().localPosition = {c.x, BusLayout::wheelRadius, c.z};
        *c.modelSlot = &model;
    }

    vc.sfxSource = spawn.sfxSource;
    vc.specialSfxSource = spawn.specialSfxSource;
    vc.bgmSource = spawn.bgmSource;
    // Only these two sources get a substitute; bgmSource stays empty when none was passed in.
    if (!vc.specialSfxSource)
        vc.specialSfxSource = &world.createObject("EngineAudio", &bus).addComponent<AudioSource>();
    if (!vc.sfxSource) vc.sfxSource = &world.createObject("Effects", &bus).addComponent<AudioSource>();
    vc.carStartClip = spawn.carStartClip;
    vc.engineClip = spawn.engineClip;
    return bus;
}

}  // namespace bp
