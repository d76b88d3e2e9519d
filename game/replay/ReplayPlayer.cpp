/*
 * Feeds a record back into the bus step by step and judges whether the bus follows it. The first
 * step compares the tuning and may refuse. After that, controls go in from the record, with pose
 * hashes checked along the way and the final pose at the last step. A divergence is noted but does
 * not stop playback. step_ is the index of the next step to play, and done_ tells the outside that
 * nothing more will be judged.
 */
#include "game/replay/ReplayPlayer.h"

#include <cinttypes>
#include <cstdio>

#include "core/Log.h"
#include "core/Slot.h"
#include "game/levels/LevelManager.h"
#include "game/replay/BusState.h"
#include "game/vehicle/VehicelController.h"

namespace replay {

using namespace bp;

void ReplayPlayer::Awake() {
    bp::claimLatest(instance, *this);
    ControlTap::claim(*this, *this);
    // The record has to be assigned before Awake runs, or the replay is refused here for good.
    if (!record || record->steps.empty()) {
        state_ = ReplayState::Refused;
        message_ = "the replay holds no steps";
        done_ = true;
    }
}

void ReplayPlayer::OnDestroy() {
    ControlTap::release(*this);
}

void ReplayPlayer::diverge(std::string why) {
    // The first divergence is the one kept; later mismatches usually follow from it and would hide
    // where it began.
    if (state_ == ReplayState::Diverged) return;
    state_ = ReplayState::Diverged;
    message_ = std::move(why);
    logWarn("replay: %s", message_.c_str());
}

void ReplayPlayer::stepControls(VehicelController& bus, ControlState& controls) {
    if (!record || record->steps.empty()) return;
    const auto& steps = record->steps;
    // step_ stays 0 after a refusal, so the state test is what keeps the comparison and its
    // warning from repeating at each physics step.
    if (step_ == 0 && state_ == ReplayState::Playing) {
        if (tuningDigest(bus) != record->tuningDigest) {
            state_ = ReplayState::Refused;
            message_ = "the bus has been tuned differently since this attempt was recorded";
            done_ = true;
            logWarn("replay: %s", message_.c_str());
        }
        // The sensitivity is not part of the digest, so a changed setting does not refuse the
        // replay; the recorded value is put on the bus instead.
        bus.steeringSensitivity = record->steeringSensitivity;
    }
    if (state_ == ReplayState::Refused) {
        // A refused replay holds the bus on the brake, with the other controls at their defaults.
        controls = ControlState{.Brake = true};
        return;
    }
    if (step_ >= steps.size()) {
        // Past the end the bus holds the last controls until the scene moves on.
        applyStep(steps.back(), controls);
        return;
    }
    // Checked before this step's controls go in, the same point at which the recorder took its
    // hash.
    if (step_ % kStepsPerPoseHash == 0) {
        const size_t k = step_ / kStepsPerPoseHash;
        const uint64_t h = poseHash(bus);
        ++hashesChecked_;
        // If the record has no hash for this second, nothing is compared, though hashesChecked_
        // has still gone up.
        if (k < record->poseHashes.size() && h != record->poseHashes[k]) {
            char why[160];
            std::snprintf(why, sizeof why,
                          "the bus left the recorded path at second %zu (step %zu): pose hash %016" PRIx64
                          ", recorded %016" PRIx64,
                          k, step_, h, record->poseHashes[k]);
            diverge(why);
        }
    }
    const StepControls& s = steps[step_];
    applyStep(s, controls);
    // The flag stays in the steps after the barrier has risen, so barrier_ lets just the first of
    // them start the animation.
    if (s.barrierRaised && !barrier_) {
        barrier_ = true;
        if (LevelManager* lm = LevelManager::instance.get()) lm->HurdleUpAnimation();
    }
    // For a record of 120 steps this is step_ 119. The pose is read at the tap, as the recorder
    // read it, and must be equal with no tolerance; the six decimals are for the message.
    if (step_ + 1 == steps.size()) {
        finalPose_ = poseOf(bus);
        if (finalPose_ != record->finalPose) {
            char why[200];
            std::snprintf(why, sizeof why,
                          "the final pose differs: (%.6f, %.6f, %.6f), recorded (%.6f, %.6f, %.6f)",
                          double(finalPose_.position[0]), double(finalPose_.position[1]),
                          double(finalPose_.position[2]), double(record->finalPose.position[0]),
                          double(record->finalPose.position[1]), double(record->finalPose.position[2]));
            diverge(why);
        }
        // An earlier divergence stands even if the final pose agrees.
        if (state_ == ReplayState::Playing) state_ = ReplayState::Matched;
        done_ = true;
    }
    // After the last step this equals steps.size(), which sends later calls to the branch that
    // holds the last controls.
    ++step_;
}

}  // namespace replay
