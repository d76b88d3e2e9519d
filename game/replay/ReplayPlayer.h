// Drives the bus of a "GamePlay" load by a recorded attempt: at every physics step it
// puts the recorded controls in where the player's would be (the bus's control tap),
// checks the pose hash each second and the final pose at the last step, and refuses a
// record made with another bus tuning before the first step drives anything.
#pragma once

#include <memory>
#include <string>

#include "core/Component.h"
#include "game/replay/AttemptRecord.h"
#include "game/vehicle/ControlTap.h"

namespace replay {

enum class ReplayState {
    Playing,
    Matched,   // every step played, every hash and the final pose as recorded
    Diverged,  // played to the end, but the path left the recorded one (message says where)
    Refused,   // not played: the bus's tuning is not the one recorded
};

class ReplayPlayer : public bp::Component, public bp::ControlTap {
    BP_COMPONENT(ReplayPlayer)

  public:
    static inline bp::Ref<ReplayPlayer> instance;

    std::shared_ptr<const AttemptRecord> record;

    void Awake() override;
    void OnDestroy() override;
    void stepControls(bp::VehicelController& bus, bp::ControlState& controls) override;

    ReplayState state() const { return state_; }
    // Every step played (or the replay refused); Diverged is known before the end.
    bool ended() const { return done_; }
    // What went wrong, one line (empty while matching).
    const std::string& message() const { return message_; }
    size_t stepsPlayed() const { return step_; }
    int hashesChecked() const { return hashesChecked_; }
    const Pose& finalPose() const { return finalPose_; }

  private:
    void diverge(std::string why);
    ReplayState state_ = ReplayState::Playing;
    std::string message_;
    size_t step_ = 0;
    int hashesChecked_ = 0;
    bool barrier_ = false;
    bool done_ = false;
    Pose finalPose_;
};

}  // namespace replay
