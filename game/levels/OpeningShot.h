// The opening shot of a level: the camera lifts from behind the bus, flies over to look
// down on the parking bay, holds it a moment and comes back to exactly where the follow
// camera has it, behind the bus. Any input (a key, a touch or click, the mouse wheel, a
// gamepad button, trigger or stick) or the bus starting to move cuts it short with a
// quick glide back. It never takes input away: the press that skips it reaches the
// controls in the same frame, so the bus answers at once.
//
// Put it on the camera object after the components that place the camera (the orbit
// camera, the collision pull-in): in LateUpdate it blends from the pose they gave to the
// shot's pose, and in the next Update it puts their pose back, so a camera component
// that stands still for a frame (paused, disabled at a crash) never inherits the shot.
// It leaves the follow rig's turn speed alone and ends well inside the seven seconds
// before the level controller slows that rig down.
//
// It runs only where the run allows it (OpeningShotSetting, a World service: the windowed
// game turns it on; scripts, screenshots and tests leave it off unless they ask), and not
// while a tutorial lesson is taught on the level, whose hints and camera lesson want the
// camera where the player put it, nor under the card that opens the level with the
// other ways to steer.
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"

namespace levels {

struct OpeningShotSetting {
    bool enabled = false;
};

// Where the shot looks at the bay from: above the bay on the side the bus comes from,
// high enough to see the bay's outline and its approach. `turn` swings the vantage
// point round the bay (degrees) and `steep` takes it higher and nearer, nearly over the
// bay, for when the plain view is blocked. Pure, for tests.
struct ShotPose {
    bp::Vec3 position{0.f};
    bp::Quat rotation{1.f, 0.f, 0.f, 0.f};
};
ShotPose bayViewFrom(const bp::Vec3& bus, const bp::Vec3& bay, float turn = 0.f, bool steep = false);

class OpeningShot : public bp::Component {
    BP_COMPONENT(OpeningShot)
  public:
    bp::Ref<bp::GameObject> bus;
    float outSeconds = 1.6f;   // from behind the bus to the bay
    float holdSeconds = 1.2f;  // on the bay
    float backSeconds = 1.7f;  // back behind the bus
    float skipSeconds = 0.3f;  // the glide back after a skip
    // The bus moving faster than this (m/s) ends the shot: someone is driving it.
    float movingSpeed = 0.8f;

    enum class Phase { Off, Out, Hold, Back, Skipping, Done };
    Phase phase() const { return phase_; }
    bool running() const { return phase_ != Phase::Off && phase_ != Phase::Done; }
    bool skipped() const { return skipped_; }
    // Seconds since the shot began (unscaled); how long it ran once it is done.
    float elapsed() const { return t_; }
    float totalSeconds() const { return outSeconds + holdSeconds + backSeconds; }
    // The bay view this level's shot flies to.
    const ShotPose& bayView() const { return view_; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void remapRefs(const bp::CloneMap& map) override;

  private:
    bool inputSaysSkip() const;
    // The first vantage point, of the plain one and its turned and steeper variants,
    // from which no drawn scenery (a container, a wall, a building) hides the bay.
    ShotPose clearView(const bp::GameObject& busObj, const bp::GameObject& bay) const;
    void finish();

    Phase phase_ = Phase::Off;
    bool skipped_ = false;
    float t_ = 0.f;
    float skipAt_ = 0.f;
    ShotPose view_;
    ShotPose skipFrom_;           // the pose on screen when the skip came
    ShotPose shown_;              // the pose written last frame
    bp::Vec3 restLocalPos_{0.f};  // what the camera components had put, to hand back
    bp::Quat restLocalRot_{1.f, 0.f, 0.f, 0.f};
    bool overridden_ = false;
};

}  // namespace levels
