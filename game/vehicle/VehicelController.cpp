/*
 * Drives the bus from one control record per physics step: controls are gathered, speed picks the
 * gear and torque, pedals and steering set the rear wheels and the steering value, and the wheel
 * models follow the colliders. Start has to finish first, since it loads the gear record and finds
 * the body and sound sources. Collision and trigger callbacks end the drive through two flags,
 * isoneTime for a crash and isEnd for parking, and pass the consequences to the level through
 * LevelLink.
 */
#include "game/vehicle/VehicelController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioListener.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Slot.h"
#include "core/World.h"
#include "game/sounds/GameSound.h"
#include "game/state/Progress.h"
#include "game/state/SaveValues.h"
#include "game/vehicle/BusManualSetting.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/ControlTap.h"
#include "game/vehicle/LevelLink.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/SteeringSensitivity.h"
#include "game/vehicle/TutorialSteps.h"
#include "input/Input.h"
#include "prefs/PrefStore.h"
#include "services/AnalyticsService.h"

namespace bp {

const Input* VehicelController::input() const {
    return world().service<Input>();
}

void VehicelController::Start() {
    bp::claimLatest(Instance, *this);
    MaxTurnForce = TurnForce;
    if (const PrefStore* prefs = world().service<PrefStore>())
        steeringSensitivity = SteeringSensitivityScale(*prefs);
    if (!gameObject().getComponent<AudioListener>()) gameObject().addComponent<AudioListener>();

    r_body = gameObject().getComponent<RigidBody>();
    if (RigidBody* rb = r_body.get()) {
        // The marker's local position is used unconverted, so COM has to be a direct child of the
        // bus for the centre of mass to land on it.
        if (GameObject* com = COM.get()) rb->setCenterOfMass(com->transform().localPosition);
    } else {
        Log::get().error("VehicelController on '" + gameObject().name + "': no RigidBody on the bus object");
    }
    AppliedDrag = 1.0f;

    for (auto* wheel : {WheelColl_FL.get(), WheelColl_BL.get(), WheelColl_FR.get(), WheelColl_BR.get()})
        if (wheel) wheel->configureVehicleSubsteps(55.f, 20, 30);

    if (GameObject* s = Steering.get()) steeringRot = s->transform().localRotation.y;

    SetBusControleSetting();

    // In the game the sounds go through the sound manager, so its music state and its
    // mute switches apply; a bus on its own (sandbox, harness) plays on its own sources.
    if (GameSound* sm = GameSound::get()) {
        specialSfxSource = sm->specialSource();
        sfxSource = sm->effectsSource();
        bgmSource = sm->musicSource();
        sm->PlaySlot(GameSound::Slot::CarStart);
    } else if (AudioSource* sfx = sfxSource.get(); sfx && carStartClip) {
        sfx->PlayOneShot(carStartClip, 1.0f);
    }
    // The engine loop follows the start sound after 1.2 s. Invoke finds its method by name, so
    // renaming EngineSound means changing this string too.
    Invoke("EngineSound", 1.2f);
    if (AudioSource* bgm = bgmSource.get()) bgm->setVolume(0.35f);
    // Set last, because FixedUpdate does nothing until the record, body and sounds are in place.
    setUp_ = true;
}

void VehicelController::remapRefs(const CloneMap& map) {
    for (auto* r : {&COM, &Wheel_FR, &Wheel_FL, &Wheel_BR, &Wheel_BL, &Steering}) map.apply(*r);
    for (auto* r : {&WheelColl_FR, &WheelColl_FL, &WheelColl_BR, &WheelColl_BL}) map.apply(*r);
    map.apply(playeranim);
    map.apply(sfxSource);
    map.apply(specialSfxSource);
    map.apply(bgmSource);
    map.apply(r_body);
}

// Leaves at least one gear and a gearNumber inside the table, whatever the scene provides. Call it
// once per bus: turn force, return force and maximum speed are added to the current values, so a
// second call would add them twice.
void VehicelController::SetBusControleSetting() {
    BusManualSetting* table = BusManualSetting::Instance.get();
    if (!table) {
        Log::get().error("VehicelController: no BusManualSetting in the scene; using an idle record");
        // A default Gear has zero torque, so the bus stays loaded but its motor never pushes it.
        CurrentBusControleSetting = Buse{.Gears = {Gear{}}};
    } else {
        CurrentBusControleSetting = table->GetCurrentSetting(0);
    }
    Buse& record = CurrentBusControleSetting;
    if (record.Gears.empty()) {
        Log::get().error("VehicelController: the bus record has no gears; using one idle gear");
        record.Gears.push_back(Gear{});
    }
    if (gearNumber < 0 || gearNumber >= int(record.Gears.size())) {
        Log::get().error("VehicelController: gearNumber " + std::to_string(gearNumber) +
                         " is outside the gear table; starting in first gear");
        gearNumber = 0;
    }
    BrakeForce = float(record.DefaultBrakeForce);
    TurnForce += record.TurnForce;  // restored from MaxTurnForce every step
    BackToNormalTurnForce += record.BackToNormalTurnForce;
    MaxSpeed += record.UpgradedMaxSpeed;
}

void VehicelController::EngineSound() {
    if (GameSound* sm = GameSound::get()) {
        sm->PlayEngineLoop();
        return;
    }
    AudioSource* src = specialSfxSource.get();
    if (!src || !engineClip) return;
    src->clip = engineClip;
    src->loop = true;
    src->Play();
}

// Without a CarsController only the tilt is refreshed, and the other controls keep the values they
// already had, so a script can fill them directly. Without an input service the tilt is 0.
void VehicelController::readControls() {
    const Input* in = input();
    controls.tilt = in ? in->acceleration().x : 0.f;
    const CarsController* cars = CarsController::instance.get();
    if (!cars) return;
    controls.Accelerate = cars->Accelerate;
    controls.Brake = cars->Brake;
    controls.Left = cars->Left;
    controls.Right = cars->Right;
    controls.Direction = cars->Direction;
    controls.AssignedControl = cars->AssignedControl;
    controls.wheelAngle = SteeringControl::wheelAngle;
    controls.wheelBeingHeld = SteeringControl::wheelBeingHeld;
}

// The order matters: CalculateSpeed sets the MotorForce and TurnForce that GetInput uses, GetInput
// sets the horizontal input that Steer turns into an angle, and the wheel models are posed last.
void VehicelController::FixedUpdate() {
    if (!setUp_) return;
    readControls();
    // The controls are final here: a recorder keeps them, a replay puts its own in.
    if (ControlTap* tap = ControlTap::get()) tap->stepControls(*this, controls);
    CalculateSpeed();
    GetInput();
    Steer();
    UpdateWheelPoses();
}

void VehicelController::CalculateSpeed() {
    Vec3 v(0.f);
    if (RigidBody* rb = r_body.get()) {
        v = rb->velocity();
        // Speed over the ground: the suspension's bobbing is not travel.
        const Vec3 up = transform().up();
        // Subtracting the part of the velocity along the bus's own up axis leaves the part in its
        // floor plane.
        v -= up * glm::dot(v, up);
    }
    // Gear shift speeds, MaxSpeed and the braking threshold are all in these units, ten to one
    // unit of velocity: a velocity of 12 reads as 120.
    CurrentSpeed = 10.f * glm::length(v);
    TurnForce = MaxTurnForce;
    // Engine loudness follows speed: 200 units give a volume of 0.5.
    if (AudioSource* src = specialSfxSource.get()) src->setVolume(CurrentSpeed / 400.f);

    const auto& gears = CurrentBusControleSetting.Gears;
    const int last = int(gears.size()) - 1;
    if (last < 0) {
        MotorForce = 0.f;
        return;
    }
    gearNumber = std::clamp(gearNumber, 0, last);  // a table shortened under a running bus
    const float shift = float(gears[size_t(gearNumber)].speed);
    // Moves at most one gear per step, and a speed exactly at the shift speed keeps the current
    // gear.
    if (CurrentSpeed < shift) {
        if (gearNumber > 0) --gearNumber;
    } else if (CurrentSpeed > shift && gearNumber < last) {
        ++gearNumber;
    }
    MotorForce = float(gears[size_t(gearNumber)].gearTorque);
    // Above the limit the motor only stops pushing; no brake is applied, so a slope can still
    // carry the bus faster.
    if (CurrentSpeed > float(MaxSpeed)) MotorForce = 0.f;
}

void VehicelController::GetInput() {
    // A parked bus keeps the drag and brake torque LevelFinish gave it; going on would overwrite
    // them with pedal values.
    if (isEnd) return;
    RigidBody* rb = r_body.get();
    WheelCollider* br = WheelColl_BR.get();
    WheelCollider* bl = WheelColl_BL.get();

    // Brake is tested first, so it wins when both pedals are held.
    if (controls.Brake) {
        // The braking animation is skipped below 4 speed units, so holding the brake on a standing
        // bus does not trigger it.
        if (CurrentSpeed >= 4.f) {
            if (Animator* a = playeranim.get()) {
                a->SetBool("isNotBreak", false);
                a->SetBool("isBreak", true);
            }
            Invoke("ResetAnimtion", 1.2f);
        }
        if (br) br->brakeTorque = BrakeForce;
        if (bl) bl->brakeTorque = BrakeForce;
        if (rb) rb->setDrag(Drag);
    } else if (controls.Accelerate) {
        if (br) br->brakeTorque = 0.f;
        if (bl) bl->brakeTorque = 0.f;
        if (rb) rb->setDrag(0.f);
        // Anything other than -1 counts as forward.
        m_verticalInput = controls.Direction == -1 ? -1.f : 1.f;
        // The target pitch is 1.75 in the first gear and rises 0.15 per gear, so index 2 aims at
        // 2.05. Each step closes part of the gap: with a deltaTime of 0.02, a fifth of it.
        pitch = Lerp(pitch, 0.15f * float(gearNumber) + 1.f + 0.75f, world().time().deltaTime * 10.f);
        if (AudioSource* src = specialSfxSource.get()) src->setPitch(pitch);
    } else {
        // Coasting uses the light AppliedDrag, so the bus slows by itself with neither motor nor
        // brake.
        if (rb) rb->setDrag(AppliedDrag);
        if (br) br->brakeTorque = 0.f;
        if (bl) bl->brakeTorque = 0.f;
        m_verticalInput = 0.f;
    }

    // Steering is read whichever pedal branch ran, so the bus can be steered while braking or
    // coasting.
    if (controls.AssignedControl == 1)
        Steer_By_SteeringWheel();
    else if (controls.AssignedControl == 0)
        Steer_By_PaddleControl();
    else
        Steer_By_Tilt();

    if (br) br->motorTorque = m_verticalInput * MotorForce;
    if (bl) bl->motorTorque = m_verticalInput * MotorForce;
}

void VehicelController::setSteeringModel(float yawDegrees) {
    if (GameObject* s = Steering.get())
        s->transform().localRotation = FromEuler(0.f, yawDegrees + steeringRot, 0.f);
}

// Moves the steering value a fixed amount per physics step while a button is held, left winning
// over right. With a TurnForce of 5 and a sensitivity of 1 that is 0.05 per step, so full lock
// from centre takes about 20 steps.
void VehicelController::Steer_By_PaddleControl() {
    const bool left = controls.Left;
    const bool right = controls.Right;
    float& h = m_horizontalInput;
    if (left) {
        // The limit is checked before the step is taken, so the value can pass -1 by less than one
        // step.
        if (h > -1.f) h -= TurnForce / 100.f * steeringSensitivity;
    } else if (right) {
        if (h < 1.f) h += TurnForce / 100.f * steeringSensitivity;
    } else {
        const float a = BackToNormalTurnForce / 100.f;
        // Within one step of centre the value goes straight to 0; stepping on would make it flip
        // sign around 0. With a step of 0.05, 0.12 goes to 0.07, 0.02 and then 0.
        if (h > a)
            h -= a;
        else if (h < -a)
            h += a;
        else
            h = 0.f;
    }
    setSteeringModel(h * 180.f);
}

void VehicelController::Steer_By_SteeringWheel() {
    // A keener wheel turns the wheels further for the same turn of the wheel, up to
    // what the wheel's own full turn gives.
    const float plain = controls.wheelAngle / 200.f;
    // At a sensitivity of 2, a wheel at 150 degrees gives 0.75 doubled to 1.5, cut to 1. A wheel
    // at 300 degrees gives 1.5 and a reach of 1.5, so the front wheels can turn past
    // MaxSteerAngle.
    const float reach = std::max(1.f, std::abs(plain));
    m_horizontalInput = Clamp(plain * steeringSensitivity, -reach, reach);
    setSteeringModel(m_horizontalInput * 530.f);
}

void VehicelController::Steer_By_Tilt() {
    const float t = controls.tilt;
    // Tilts within 0.005 either way count as level, so sensor noise does not steer. At a
    // sensitivity of 1, a tilt of 0.4 gives 0.6, and full lock comes at about 0.67.
    m_horizontalInput = (t < -0.005f || t > 0.005f) ? Clamp(1.5f * t * steeringSensitivity, -1.f, 1.f) : 0.f;
    setSteeringModel(m_horizontalInput * 180.f);
}

// Only the front pair steers; motor and brake torque go to the rear pair.
void VehicelController::Steer() {
    m_steeringAngle = MaxSteerAngle * m_horizontalInput;
    if (WheelCollider* fr = WheelColl_FR.get()) fr->steerAngle = m_steeringAngle;
    if (WheelCollider* fl = WheelColl_FL.get()) fl->steerAngle = m_steeringAngle;
}

void VehicelController::UpdateWheelPoses() {
    // A wheel is skipped when its collider or its model is absent, so a partly wired bus still
    // drives.
    auto pair = [this](const Ref<WheelCollider>& w, const Ref<GameObject>& m) {
        WheelCollider* wheel = w.get();
        GameObject* model = m.get();
        if (wheel && model) UpdateWheelPose(*wheel, *model);
    };
    pair(WheelColl_FR, Wheel_FR);
    pair(WheelColl_FL, Wheel_FL);
    pair(WheelColl_BR, Wheel_BR);
    pair(WheelColl_BL, Wheel_BL);
}

void VehicelController::UpdateWheelPose(WheelCollider& wheel, GameObject& model) {
    Vec3 p;
    Quat q;
    wheel.getWorldPose(p, q);
    model.transform().setPositionAndRotation(p, q);
}

void VehicelController::ResetAnimtion() {
    if (Animator* a = playeranim.get()) {
        a->SetBool("isBreak", false);
        a->SetBool("isNotBreak", true);
    }
}

}  // namespace bp

namespace bp {

namespace {

// A missing store reads as 0, the same as a key that was never set.
int storedInt(World& world, const char* key) {
    PrefStore* prefs = world.service<PrefStore>();
    return prefs ? prefs->getInt(key, 0) : 0;
}

}  // namespace

// Only objects tagged "probe" count as obstacles, and without a level a contact does nothing.
void VehicelController::OnCollisionEnter(GameObject& other) {
    if (other.tag != "probe") return;
    LevelLink* level = LevelLink::get();
    if (!level) return;
    // A parked bus cannot fail, and a crash is handled once per level.
    if (isoneTime || isEnd || level->ignoresCrash()) return;
    if (level->demonstrating()) {
        // The demonstration sees the crash and hands the level back to the player.
        isoneTime = true;
        return;
    }
    if (Input* in = world().service<Input>()) in->vibrate();
    if (WheelCollider* br = WheelColl_BR.get()) br->brakeTorque = BrakeForce;
    if (WheelCollider* bl = WheelColl_BL.get()) bl->brakeTorque = BrakeForce;
    // Set before the level is told, so further contacts return at the check above while the
    // delayed advance is pending.
    isoneTime = true;
    level->BusCrashed();
    if (GameSound* sm = GameSound::get()) sm->PlaySlot(GameSound::Slot::HitSound);
    Invoke("AdsCall", 1.2f);
    // A replayed crash has by now shown its effects and scheduled the advance; only the saved
    // failure and the event are left out.
    if (!level->recordsAttempt()) return;
    PrefStore* prefs = world().service<PrefStore>();
    if (SaveValues* save = SaveValues::instance(); save && prefs) progress::RecordFailure(*prefs, *save);
    // The level number is appended to the event name, so level 3 logs "level_fail3".
    logAnalyticsEvent(world(), "level_fail" + std::to_string(storedInt(world(), "currentLevel")));
}

// Looks the level up again because it may have gone during the 1.2 s delay.
void VehicelController::AdsCall() {
    if (LevelLink* level = LevelLink::get()) level->AdvanceAfterCrash();
}

void VehicelController::GotoLvlSelection() {
    if (LevelLink* level = LevelLink::get()) level->GotoLvlSelection();
}

// Parking works in every level, while each prompt needs a live tutorial, its own level number and
// a stored flag that is not yet 1. A prompt hides the regular driving controls as it appears.
void VehicelController::OnTriggerEnter(GameObject& other) {
    if (!LevelLink::get()) return;
    const int level = storedInt(world(), "currentLevel");
    if (other.tag == "finish") LevelFinish();
    TutorialSteps* tut = TutorialSteps::get();
    if (other.tag == "SteerTrigger" && tut && level == 2 && storedInt(world(), "SecondAction") != 1) {
        tut->ShowSteering();
        if (GameObject* main = tut->mainControl()) main->setActive(false);
    }
    if (other.tag == "BreakTrigger" && tut && level == 3 && storedInt(world(), "PressBreak") != 1) {
        tut->ShowBreak();
        if (GameObject* main = tut->mainControl()) main->setActive(false);
    }
}

void VehicelController::LevelFinish() {
    // Once per level: a second entry into the bay replays nothing.
    if (isEnd) return;
    // Set before anything else so that GetInput stops touching the wheels and later crashes are
    // ignored.
    isEnd = true;
    // Both copies are changed: readControls would otherwise bring the old pedals back on the next
    // step, and a bus without a CarsController has only its own record.
    if (CarsController* cars = CarsController::instance.get()) {
        cars->Brake = true;
        cars->Accelerate = false;
    }
    controls.Brake = true;
    controls.Accelerate = false;
    if (RigidBody* rb = r_body.get()) rb->setDrag(5000.f);
    if (WheelCollider* br = WheelColl_BR.get()) br->brakeTorque = 5000.f;
    if (WheelCollider* bl = WheelColl_BL.get()) bl->brakeTorque = 5000.f;
    if (GameSound* sm = GameSound::get()) sm->PlaySlot(GameSound::Slot::levelcomp);
    LevelLink* level = LevelLink::get();
    if (level) level->BusParked();
    // Demonstrations and replays still park and celebrate but log no completion; a bus outside a
    // level does reach the log call.
    if (level && (level->demonstrating() || !level->recordsAttempt())) return;
    logAnalyticsEvent(world(), "level_complete" + std::to_string(storedInt(world(), "currentLevel")));
}

}  // namespace bp
