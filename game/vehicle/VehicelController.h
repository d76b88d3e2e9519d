// The bus's driving controller. Once, before the first frame, it sets itself up from
// the tuning table (speed limit, brakes, steering rates, wheel sub-steps, sounds);
// every physics step it turns the control state into speed, gear, motor and brake
// torques, drag, steering and wheel poses, and drives the engine-sound loop.
#pragma once

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Animator.h"
#include "core/Component.h"
#include "game/vehicle/Buse.h"
#include "game/vehicle/ControlState.h"
#include "physics/RigidBody.h"
#include "physics/WheelCollider.h"

namespace bp {

class Input;

class VehicelController : public Component {
    BP_COMPONENT(VehicelController)
    BP_OPS(VehicelController, BP_OP(VehicelController, EngineSound), BP_OP(VehicelController, ResetAnimtion),
           BP_OP(VehicelController, Steer_By_PaddleControl), BP_OP(VehicelController, Steer_By_SteeringWheel),
           BP_OP(VehicelController, Steer_By_Tilt), BP_OP(VehicelController, AdsCall),
           BP_OP(VehicelController, GotoLvlSelection))

  public:
    static inline Ref<VehicelController> Instance;

    // ---- references (set by the scene)
    Ref<GameObject> COM;  // centre-of-mass marker, a child of the bus
    Ref<WheelCollider> WheelColl_FR, WheelColl_FL, WheelColl_BR, WheelColl_BL;
    Ref<GameObject> Wheel_FR, Wheel_FL, Wheel_BR, Wheel_BL;  // visible wheel models
    Ref<GameObject> Steering;                                // steering-wheel model in the cab
    Ref<Animator> playeranim;                                // "isBreak", "isNotBreak"

    // Where the bus's sounds go: the sound manager's sources and slots in the game.
    Ref<AudioSource> sfxSource;         // one-shots (the starter)
    Ref<AudioSource> specialSfxSource;  // the engine loop; volume from speed, pitch from gear
    Ref<AudioSource> bgmSource;         // music, turned down to 0.35 when the bus starts
    AudioClipPtr carStartClip;
    AudioClipPtr engineClip;

    // ---- tuning (set by the scene)
    float MaxSteerAngle = 30.f;  // front-wheel degrees at steering input 1
    // Factor on the steering rate of every control set, from the player's stored
    // sensitivity when the bus starts (1: the tuned steering).
    float steeringSensitivity = 1.f;
    float TurnForce = 4.f;              // buttons mode: hundredths of full lock per step
    float BackToNormalTurnForce = 3.f;  // buttons mode: return per step, hundredths (before set-up)
    float Drag = 0.5f;                  // rigid-body drag while braking, 1/s
    int MaxSpeed = 50;                  // speed units; above it the motor gives nothing
    int gearNumber = 0;                 // current gear index; the level starts in this gear

    // ---- state
    Ref<RigidBody> r_body;
    Buse CurrentBusControleSetting;
    float BrakeForce = 0.f;
    float MaxTurnForce = 0.f;
    float AppliedDrag = 0.f;
    float steeringRot = 0.f;
    float MotorForce = 0.f;
    float CurrentSpeed = 0.f;
    float m_horizontalInput = 0.f;  // steering input, nominally [-1, 1], + right
    float m_verticalInput = 0.f;    // +1, -1 or 0
    float m_steeringAngle = 0.f;    // degrees
    float pitch = 1.f;
    bool isEnd = false;
    bool isoneTime = false;

    // The driver's controls as the bus read them at the last physics step. In a level
    // they come from the controls (CarsController, the steering wheel); without those
    // (the drive harness, levelcheck) whoever drives writes them here directly.
    ControlState controls;

    void Start() override;
    void FixedUpdate() override;
    void remapRefs(const CloneMap& map) override;

    void SetBusControleSetting();
    void EngineSound();
    void CalculateSpeed();
    void GetInput();
    void Steer_By_PaddleControl();
    void Steer_By_SteeringWheel();
    void Steer_By_Tilt();
    void Steer();
    void UpdateWheelPoses();
    void UpdateWheelPose(WheelCollider& wheel, GameObject& model);
    void ResetAnimtion();

    // A level ends here: touching a "probe" obstacle fails it, entering the "finish"
    // volume parks. Both only in a level (a level controller is live); the sandbox and
    // the drive harness just drive.
    void OnCollisionEnter(GameObject& other) override;
    void OnTriggerEnter(GameObject& other) override;
    void LevelFinish();
    // 1.2 s after a crash: on to the next level through the next-level routing.
    void AdsCall();
    void GotoLvlSelection();

    // Set-up has run.
    bool isSetUp() const { return setUp_; }

  private:
    const Input* input() const;
    // Copies the controls' state into `controls` (when a CarsController is live).
    void readControls();
    void setSteeringModel(float yawDegrees);
    bool setUp_ = false;
};

}  // namespace bp
