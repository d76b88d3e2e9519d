/*
 * Turns touch controls, keys, the driver pad and device tilt into the driving flags and the travel
 * direction. Pointer handlers and the polling in Update both go through setHeld, which records who
 * holds a flag, and applyFlag then derives the flag and notifies the tutorial. Start has to run
 * before a position reset, since it records the start pose. Level, tutorial and preference store
 * are looked up when needed, and a missing one is skipped or replaced by a default.
 */
#include "game/vehicle/CarsController.h"

#include <cmath>
#include <string>

#include "core/Slot.h"
#include "core/World.h"
#include "game/state/GameStats.h"
#include "game/vehicle/LevelLink.h"
#include "game/vehicle/TutorialSteps.h"
#include "input/Input.h"
#include "prefs/PrefStore.h"

namespace bp {

namespace {

// A tilt of the device that reads as steering on purpose (the bus turns from 0.005).
constexpr float kTiltSteerLesson = 0.15f;

int storedInt(World& world, const char* key, int fallback = 0) {
    PrefStore* prefs = world.service<PrefStore>();
    // The fallback also covers a world without a store, so callers need no check of their own.
    return prefs ? prefs->getInt(key, fallback) : fallback;
}

int currentLevel(World& world) {
    return storedInt(world, "currentLevel");
}

}  // namespace

void CarsController::Awake() {
    bp::claimLatest(instance, *this);
}

void CarsController::Start() {
    bp::claimLatest(instance, *this);
    // The level controller puts the bus on its start marker first, whatever the order
    // the two first frames happen to run in.
    LevelLink* level = LevelLink::get();
    // Has to come before the pose is read below, or ResetPosiotion would return the bus to where
    // it stood before it was placed.
    if (level) level->PrepareLevel();
    if (GameObject* p = player.get()) {
        startPos = p->transform().position();
        startRot = p->transform().rotation();
    }
    // Stored levels count from 0 and the label from 1, so stored level 3 shows as 4.
    if (Text* label = currentlvl.get()) label->text = std::to_string(currentLevel(world()) + 1);
    Direction = level && level->startsInReverse() ? -1 : 1;
    // ChangeDirection flips this copy, so it has to start out equal to Direction.
    direction_temp = Direction;
    showDirection();
    if (level) level->FllowCam();
    ControlChange();
}

void CarsController::remapRefs(const CloneMap& map) {
    map.apply(Forward_button);
    map.apply(Backward_button);
    for (auto& c : Controls) map.apply(c);
    map.apply(player);
    map.apply(currentlvl);
}

void CarsController::showDirection() {
    if (GameObject* f = Forward_button.get()) f->setActive(Direction == 1);
    // The test is the exact opposite of the one above, so the two buttons are never both switched
    // on here.
    if (GameObject* b = Backward_button.get()) b->setActive(Direction != 1);
}

// Held state is kept per source, so letting go of one does not cancel another: with the Up key and
// the pedal both held, releasing the pedal leaves Accelerate true.
void CarsController::setHeld(Flag flag, Source source, bool held) {
    held_[flag][source] = held;
    applyFlag(flag);
}

void CarsController::applyFlag(Flag flag) {
    bool on = false;
    for (bool h : held_[flag]) on = on || h;
    switch (flag) {
        case kAccel:
            Accelerate = on;
            // This runs on each source change, so the lesson is notified again on later presses
            // until its stored value is 1.
            if (TutorialSteps* tut = TutorialSteps::get();
                tut && storedInt(world(), "SpeedActionDone") != 1 && Accelerate)
                tut->AfterSpeedActionCall();
            break;
        case kBrake:
            Brake = on;
            // The brake lesson belongs to stored level 3 only, which the label shows as 4.
            if (TutorialSteps* tut = TutorialSteps::get();
                tut && currentLevel(world()) == 3 && storedInt(world(), "PressBreak") != 1 && Brake)
                tut->PressBreak();
            break;
        case kLeft:
        case kRight:
            (flag == kLeft ? Left : Right) = on;
            // The steering lesson waits for the player to steer; with the buttons (or
            // the keys, or a stick) that is a press of either side, as a touch of the
            // wheel is with the wheel.
            if (TutorialSteps* tut = TutorialSteps::get();
                tut && on && storedInt(world(), "SecondAction") != 1)
                tut->PressSteering();
            break;
        default:
            break;
    }
}

void CarsController::ToogleAccelerate(bool flag) {
    setHeld(kAccel, kPointer, flag);
}

void CarsController::ToogleBrake(bool flag) {
    setHeld(kBrake, kPointer, flag);
}

void CarsController::Toogleft(bool flag) {
    setHeld(kLeft, kPointer, flag);
}

void CarsController::ToogleRight(bool flag) {
    setHeld(kRight, kPointer, flag);
}

void CarsController::ChangeDirection() {
    // The new direction is the negated copy, so 1 becomes -1 and the next call brings back 1.
    const int n = -direction_temp;
    Direction = n;
    direction_temp = n;
    ++directionChanges_;
    showDirection();
    LevelLink* level = LevelLink::get();
    if (level) level->FllowCam();
    if (TutorialSteps* tut = TutorialSteps::get();
        tut && currentLevel(world()) == 1 && storedInt(world(), "PressGearBox") != 1)
        tut->PressGearBox();
    if (level) level->setFollowTurnSpeed(1.0f);
    // ResetCam is called by name, so the string has to follow any renaming. Until it runs, the
    // follow camera keeps the turn speed of 1.0 set above.
    Invoke("ResetCam", 3.0f);
}

void CarsController::ControlChange() {
    // All panels go off first, so a panel from an earlier choice does not stay on beside the new
    // one.
    for (auto& panel : Controls)
        if (GameObject* p = panel.get()) p->setActive(false);
    const int c = ValidControlType(storedInt(world(), "ControlChange"));
    // A type without a panel shows none but is still assigned below.
    if (size_t(c) < Controls.size())
        if (GameObject* p = Controls[size_t(c)].get()) p->setActive(true);
    AssignedControl = c;
}

void CarsController::ResetCam() {
    if (LevelLink* level = LevelLink::get()) level->setFollowTurnSpeed(0.25f);
}

void CarsController::ResetPosiotion() {
    // Restores the pose recorded in Start.
    if (GameObject* p = player.get()) p->transform().setPositionAndRotation(startPos, startRot);
}

void CarsController::Update() {
    const Input* in = world().service<Input>();
    if (!in) return;
    const DriverPad pad = in->driverPad();
    // Passes on changes only. Calling setHeld on every frame would rerun the tutorial checks in
    // applyFlag for as long as a control is held.
    auto follow = [&](Flag flag, Source source, bool held) {
        if (held_[flag][source] != held) setHeld(flag, source, held);
    };
    follow(kAccel, kKeys, in->key(Key::Up));
    // Two keys share one source, so the brake stays on until both are released.
    follow(kBrake, kKeys, in->key(Key::Down) || in->key(Key::Space));
    follow(kLeft, kKeys, in->key(Key::Left));
    follow(kRight, kKeys, in->key(Key::Right));
    follow(kAccel, kPad, pad.accelerate);
    follow(kBrake, kPad, pad.brake);
    follow(kLeft, kPad, pad.steerLeft);
    follow(kRight, kPad, pad.steerRight);
    // A direction change is an action, not a held state, so it bypasses the flags.
    if (in->keyDown(Key::R) || pad.directionPressed) ChangeDirection();
    // Tilt steers without a control to touch: a clear tilt is the steering lesson's press.
    if (AssignedControl == 2 && std::fabs(in->acceleration().x) > kTiltSteerLesson)
        if (TutorialSteps* tut = TutorialSteps::get(); tut && storedInt(world(), "SecondAction") != 1)
            tut->PressSteering();
}

}  // namespace bp
