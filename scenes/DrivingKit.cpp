#include "scenes/DrivingKit.h"

#include "camera/FollowCamera.h"
#include "core/GameObject.h"
#include "game/art/ArtLot.h"
#include "game/sounds/GameClips.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace bp {

namespace {

art::BusStyle busStyle() {
    // Cut to the physics bus's measurements so the wheels sit in their arches.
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

void holdButton(Button& b, SandboxControls& controls, const char* op) {
    b.onPointerDown.push_back({&controls, op, OpArg::ofInt(1)});
    b.onPointerUp.push_back({&controls, op, OpArg::ofInt(0)});
}

}  // namespace

GameObject& spawnDressedBus(World& world, BusSpawn spawn, bool engineSound) {
    if (engineSound) {
        spawn.engineClip = synthEngineLoop();
        spawn.carStartClip = synthStarter();
    }
    GameObject& bus = spawnBus(world, spawn);
    art::dressBus(bus, art::buildBus(busStyle()));
    return bus;
}

Camera& buildChaseCamera(World& world, GameObject* target, float farClip) {
    GameObject& camObj = world.createObject("Main Camera");
    Camera& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 55.f;
    cam.farClip = farClip;
    if (target) {
        auto& follow = camObj.addComponent<FollowCamera>();
        follow.target = target;
        follow.distance = 15.f;
        follow.height = 6.5f;
        follow.turnSpeed = 1.f;
        follow.lookAtOffset = {0.f, 1.2f, 4.f};
        follow.snap();
    } else {
        camObj.transform().localPosition = {0.f, 30.f, -40.f};
        camObj.transform().lookAt({0.f, 0.f, 0.f});
    }
    return cam;
}

void buildDrivingControls(World& world, SandboxControls& controls, const char* canvasName) {
    GameObject& canvasObj = world.createObject(canvasName);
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

}  // namespace bp
