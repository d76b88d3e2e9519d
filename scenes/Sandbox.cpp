#include "scenes/Sandbox.h"

#include "audio/GameClips.h"
#include "camera/FollowCamera.h"
#include "core/GameObject.h"
#include "game/vehicle/BusFactory.h"
#include "game/vehicle/VehicelController.h"
#include "physics/Collider.h"
#include "render/Camera.h"
#include "render/ConfettiEmitter.h"
#include "render/MeshRenderer.h"
#include "render/art/ArtLot.h"
#include "scenes/SandboxBay.h"
#include "scenes/SandboxControls.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace bp {

namespace {

art::BusStyle busStyle() {
    // The art is cut to the physics bus's measurements so wheels sit in their arches.
    art::BusStyle s;
    s.length = BusLayout::length;
    s.width = BusLayout::width;
    s.height = BusLayout::clearance + BusLayout::height;
    s.wheelbase = BusLayout::wheelbase;
    s.frontAxleZ = BusLayout::frontAxleZ;
    s.track = BusLayout::track;
    s.wheelRadius = BusLayout::wheelRadius;
    return s;
}

// A static box around each obstacle's mesh, so the bus bumps into what it sees.
void addObstacleColliders(GameObject& obstacles) {
    for (const auto& child : obstacles.children()) {
        auto* mr = child->getComponent<MeshRenderer>();
        if (!mr || !mr->mesh) continue;
        ColliderDesc box;
        box.center = mr->mesh->boundsCenter();
        box.size = glm::max(mr->mesh->boundsMax - mr->mesh->boundsMin, Vec3(0.05f));
        child->addComponent<Collider>(box);
    }
}

void holdButton(Button& b, SandboxControls& controls, const char* op) {
    b.onPointerDown.push_back({&controls, op, OpArg::ofInt(1)});
    b.onPointerUp.push_back({&controls, op, OpArg::ofInt(0)});
}

void buildControls(World& world, SandboxControls& controls) {
    GameObject& canvasObj = world.createObject("SandboxCanvas");
    canvasObj.addComponent<Canvas>();
    // Pedals bottom-right, steering bottom-left, the direction switch above the pedals:
    // the usual thumbs-on-the-corners layout of a phone held sideways.
    Button& accel = UiKit::iconButton(
        canvasObj, "Accelerator", {.anchor = {1.f, 0.f}, .position = {-170.f, 190.f}, .size = {230.f, 230.f}},
        "pedal_accelerator", UiColors::kGreen);
    holdButton(accel, controls, "Accelerate");
    Button& brake = UiKit::iconButton(
        canvasObj, "Brake", {.anchor = {1.f, 0.f}, .position = {-430.f, 150.f}, .size = {190.f, 190.f}},
        "pedal_brake", UiColors::kRed);
    holdButton(brake, controls, "Brake");
    Button& left = UiKit::iconButton(
        canvasObj, "SteerLeft", {.anchor = {0.f, 0.f}, .position = {150.f, 160.f}, .size = {200.f, 200.f}},
        "arrow_left", UiColors::kBlue);
    holdButton(left, controls, "SteerLeft");
    Button& right = UiKit::iconButton(
        canvasObj, "SteerRight", {.anchor = {0.f, 0.f}, .position = {390.f, 160.f}, .size = {200.f, 200.f}},
        "arrow_right", UiColors::kBlue);
    holdButton(right, controls, "SteerRight");
    Button& dir = UiKit::iconButton(
        canvasObj, "Direction", {.anchor = {1.f, 0.f}, .position = {-170.f, 420.f}, .size = {140.f, 140.f}},
        "gear_r", UiColors::kOrange);
    dir.onClick.push_back({&controls, "ToggleDirection", OpArg{}});
}

}  // namespace

void buildSandbox(World& world) {
    buildSandbox(world, SandboxOptions{});
}

void buildSandbox(World& world, const SandboxOptions& options) {
    World::BuildScope scope(world);
    art::ArtLotDesc lotDesc;
    lotDesc.theme = options.theme;
    lotDesc.size = {44.f, 70.f};
    lotDesc.bayCenter = {0.f, 0.f, 20.f};
    lotDesc.baySize = {3.9f, 13.f};
    art::ArtLot lot = art::buildArtLot(world, lotDesc);

    GameObject* ground = lot.root->findChild("Ground");
    ColliderDesc plane;
    plane.shape = ColliderShape::Plane;
    ground->addComponent<Collider>(plane);
    ground->tag = "Ground";
    if (lot.obstacles) addObstacleColliders(*lot.obstacles);

    // The bay: a trigger the length of the bus and the confetti it sets off.
    ColliderDesc bayVolume;
    bayVolume.isTrigger = true;
    bayVolume.center = {0.f, 1.5f, 0.f};
    bayVolume.size = {lotDesc.baySize.x - 0.4f, 3.f, lotDesc.baySize.y - 0.6f};
    lot.bay->addComponent<Collider>(bayVolume);
    GameObject& confettiObj = world.createObject("Confetti", lot.bay);
    confettiObj.transform().localPosition = {0.f, 0.5f, lotDesc.baySize.y * 0.5f};
    auto& confetti = confettiObj.addComponent<ConfettiEmitter>();
    confetti.burstOnEnable = false;
    lot.bay->addComponent<SandboxBay>().confetti = &confetti;

    BusSpawn spawn;
    spawn.position = {0.f, 0.f, -12.f};
    if (options.engineSound) {
        GameClips clips;
        clips.engineLoop = synthEngineLoop();
        clips.starter = synthStarter();
        spawn.engineClip = clips.engineLoop;
        spawn.carStartClip = clips.starter;
    }
    GameObject& bus = spawnBus(world, spawn);
    art::dressBus(bus, art::buildBus(busStyle()));

    GameObject& camObj = world.createObject("Main Camera");
    Camera& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 55.f;
    cam.farClip = 600.f;
    auto& follow = camObj.addComponent<FollowCamera>();
    follow.target = &bus;
    follow.distance = 15.f;
    follow.height = 6.5f;
    follow.turnSpeed = 1.f;
    follow.lookAtOffset = {0.f, 1.2f, 4.f};
    follow.snap();

    GameObject& controlsObj = world.createObject("SandboxControls");
    auto& controls = controlsObj.addComponent<SandboxControls>();
    controls.bus = bus.getComponent<VehicelController>();
    buildControls(world, controls);
}

}  // namespace bp
