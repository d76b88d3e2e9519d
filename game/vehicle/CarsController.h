// The driver's controls: the pedal and steering flags the on-screen buttons, the arrow
// keys and a gamepad set, the driving direction with its two-form button, and the panel
// of the chosen control type (left/right buttons, steering wheel, tilt). The bus reads
// these fields every physics step; a key press arrives here exactly as a tap would, so
// every reader (the tutorial's hooks, the brake prompt) sees one kind of input.
//
// Keys: up accelerates, down and space brake, left/right steer (buttons mode), R flips
// the direction. Gamepad: right trigger accelerates, left trigger brakes, the stick or
// d-pad steers, Y or X flips the direction. Each source holds a flag on its own, so
// letting go of a key never lifts a pedal a finger still holds.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "ui/Text.h"

namespace bp {

class CarsController : public Component {
    BP_COMPONENT(CarsController)
    BP_OPS(CarsController, BP_OP_BOOL(CarsController, ToogleAccelerate),
           BP_OP_BOOL(CarsController, ToogleBrake), BP_OP_BOOL(CarsController, Toogleft),
           BP_OP_BOOL(CarsController, ToogleRight), BP_OP(CarsController, ChangeDirection),
           BP_OP(CarsController, ControlChange), BP_OP(CarsController, ResetCam),
           BP_OP(CarsController, ResetPosiotion))

  public:
    // Scene-local: the newest instance wins and the slot empties with its scene.
    static inline Ref<CarsController> instance;

    bool Accelerate = false;
    bool Left = false;
    bool Right = false;
    bool Brake = false;
    int Direction = 1;        // +1 forward, -1 reverse
    int AssignedControl = 0;  // 0 buttons, 1 steering wheel, 2 tilt

    Ref<GameObject> Forward_button;         // the direction button while driving forward
    Ref<GameObject> Backward_button;        // ... and while reversing
    std::vector<Ref<GameObject>> Controls;  // one panel per control type, by type
    Ref<GameObject> player;                 // the bus
    Ref<Text> currentlvl;                   // the level number as the player counts

    void Awake() override;
    void Start() override;
    void Update() override;
    void remapRefs(const CloneMap& map) override;

    // Buttons call these with true on pointer-down and false on pointer-up.
    void ToogleAccelerate(bool flag);
    void ToogleBrake(bool flag);
    void Toogleft(bool flag);
    void ToogleRight(bool flag);
    void ChangeDirection();
    // Shows the panel of the stored control type (also after the settings change it).
    void ControlChange();
    void ResetCam();
    void ResetPosiotion();

    // The stored control type, 0 when the store holds something no panel exists for.
    static int ValidControlType(int stored) { return stored >= 0 && stored <= 2 ? stored : 0; }

    // Direction changes the player made in this level (the star rating counts them).
    int directionChanges() const { return directionChanges_; }

  private:
    enum Flag { kAccel, kBrake, kLeft, kRight, kFlagCount };
    enum Source { kPointer, kKeys, kPad, kSourceCount };
    // One source's view of one flag changed: recompute the field and run its hook.
    void setHeld(Flag flag, Source source, bool held);
    void applyFlag(Flag flag);
    void showDirection();

    bool held_[kFlagCount][kSourceCount] = {};
    int direction_temp = 1;
    Vec3 startPos{0.f};
    Quat startRot{1.f, 0.f, 0.f, 0.f};
    int directionChanges_ = 0;
};

}  // namespace bp
