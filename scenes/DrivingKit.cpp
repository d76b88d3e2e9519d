#include "scenes/DrivingKit.h"

#include "camera/FollowCamera.h"
#include "core/GameObject.h"
#include "game/art/ArtLot.h"
#include "game/sounds/LazyClips.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/VehicelController.h"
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

void holdButton(Button& b, CarsController& cars, const char* op) {
    b.onPointerDown.push_back({&cars, op, OpArg::ofInt(1)});
    b.onPointerUp.push_back({&cars, op, OpArg::ofInt(0)});
}

GameObject& fullScreen(GameObject& parent, const char* name) {
    return UiKit::node(parent, name, {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true});
}

}  // namespace

GameObject& spawnDressedBus(World& world, BusSpawn spawn, bool engineSound) {
    // Made on workers while the bus is built and dressed, and not at all when nothing
    // would play them (headless runs, the silent backend).
    if (engineSound) prepareClips(world, {ClipRecipe::EngineLoop, ClipRecipe::Starter});
    GameObject& bus = spawnBus(world, spawn);
    art::dressBus(bus, art::buildBus(busStyle()));
    if (engineSound && worldCanPlay(world)) {
        if (auto* vc = bus.getComponent<VehicelController>()) {
            vc->engineClip = clipFor(world, ClipRecipe::EngineLoop);
            vc->carStartClip = clipFor(world, ClipRecipe::Starter);
        }
    }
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

GameObject& buildDrivingControls(World& world, GameObject& parent, CarsController& cars) {
    World::BuildScope scope(world);
    GameObject& group = fullScreen(parent, "DrivingControls");

    // Pedals bottom-right, steering bottom-left, the direction switch above the pedals:
    // the thumbs-on-the-corners layout of a phone held sideways.
    GameObject& shared = fullScreen(group, "Controller Buttons");
    Button& accel = UiKit::iconButton(
        shared, "Accelerator", {.anchor = {1.f, 0.f}, .position = {-170.f, 190.f}, .size = {230.f, 230.f}},
        "pedal_accelerator", UiColors::kGreen);
    holdButton(accel, cars, "ToogleAccelerate");
    // The regular controls the gameplay tutorial hides while it teaches the pedal; the
    // accelerator stays outside, since most lessons end with it.
    GameObject& mainControl = fullScreen(shared, "MainControl");
    Button& brake = UiKit::iconButton(
        mainControl, "Brake", {.anchor = {1.f, 0.f}, .position = {-430.f, 150.f}, .size = {190.f, 190.f}},
        "pedal_brake", UiColors::kRed);
    holdButton(brake, cars, "ToogleBrake");
    const UiPlace dirPlace{.anchor = {1.f, 0.f}, .position = {-170.f, 420.f}, .size = {150.f, 150.f}};
    GameObject& direction = fullScreen(mainControl, "Direction");
    Button& forward = UiKit::iconButton(direction, "DirectionForward", dirPlace, "gear_f", UiColors::kBlue);
    forward.onClick.push_back({&cars, "ChangeDirection"});
    Button& backward =
        UiKit::iconButton(direction, "DirectionReverse", dirPlace, "gear_r", UiColors::kOrange);
    backward.onClick.push_back({&cars, "ChangeDirection"});
    backward.gameObject().setActive(false);
    cars.Forward_button = &forward.gameObject();
    cars.Backward_button = &backward.gameObject();

    // Control type 0: left and right buttons.
    GameObject& steering = fullScreen(group, "SteeringControls");
    GameObject& buttons = fullScreen(steering, "ButtonsControl");
    GameObject& buttonsRow = fullScreen(buttons, "Controller Buttons");
    Button& left = UiKit::iconButton(
        buttonsRow, "SteerLeft", {.anchor = {0.f, 0.f}, .position = {150.f, 160.f}, .size = {200.f, 200.f}},
        "arrow_left", UiColors::kBlue);
    holdButton(left, cars, "Toogleft");
    Button& right = UiKit::iconButton(
        buttonsRow, "SteerRight", {.anchor = {0.f, 0.f}, .position = {390.f, 160.f}, .size = {200.f, 200.f}},
        "arrow_right", UiColors::kBlue);
    holdButton(right, cars, "ToogleRight");

    // Control type 1: the steering wheel, turned by the finger that holds it.
    GameObject& wheelPanel = fullScreen(steering, "WheelControl");
    GameObject& wheelRow = fullScreen(wheelPanel, "Controller Buttons");
    // A dark disc behind the wheel keeps its spokes readable over any ground.
    UiKit::panel(wheelRow, "WheelBacking",
                 {.anchor = {0.f, 0.f}, .position = {250.f, 240.f}, .size = {370.f, 370.f}},
                 Color(0.05f, 0.07f, 0.12f, 0.45f), 185.f)
        .raycastTarget = false;
    Image& wheel = UiKit::icon(wheelRow, "SteeringWheel",
                               {.anchor = {0.f, 0.f}, .position = {250.f, 240.f}, .size = {390.f, 390.f}},
                               "steering_wheel", Color(0.93f, 0.95f, 1.f, 0.95f));
    wheel.raycastTarget = true;
    wheel.gameObject().addComponent<SteeringControl>().steeringWheelGraphic = &wheel;
    wheelPanel.setActive(false);

    // Control type 2: tilt the device (or a gamepad's stick); a hint where the wheel would be.
    GameObject& tiltPanel = fullScreen(steering, "TiltControl");
    GameObject& tiltHint = UiKit::node(
        tiltPanel, "TiltHint", {.anchor = {0.f, 0.f}, .position = {270.f, 170.f}, .size = {420.f, 200.f}});
    UiKit::panel(tiltHint, "Card", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true},
                 Color(0.f, 0.f, 0.f, 0.35f), 40.f)
        .raycastTarget = false;
    UiKit::icon(tiltHint, "Left", {.anchor = {0.f, 0.5f}, .position = {60.f, 10.f}, .size = {80.f, 80.f}},
                "arrow_left", Color(1.f, 1.f, 1.f, 0.8f))
        .raycastTarget = false;
    UiKit::icon(tiltHint, "Right", {.anchor = {1.f, 0.5f}, .position = {-60.f, 10.f}, .size = {80.f, 80.f}},
                "arrow_right", Color(1.f, 1.f, 1.f, 0.8f))
        .raycastTarget = false;
    UiKit::label(tiltHint, "Text", {.position = {0.f, 10.f}, .size = {240.f, 130.f}}, "TILT TO STEER", 40.f)
        .wrap = true;
    tiltPanel.setActive(false);

    cars.Controls = {&buttons, &wheelPanel, &tiltPanel};
    return group;
}

}  // namespace bp
