/*
 * Builds up one attempt in memory and hands it to saveAttempt once. Awake fills in the level and
 * build details and claims the control tap; from then on stepControls appends the controls of a
 * physics step, and Update picks up the stars. The finished_ flag is the gate: once it is set,
 * steps are ignored and finish does nothing more, so finish can run early and again from
 * OnDestroy.
 */
#include "game/replay/AttemptRecorder.h"

#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "core/Slot.h"
#include "core/World.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelManager.h"
#include "game/replay/BusState.h"
#include "game/vehicle/VehicelController.h"
#include "prefs/PrefStore.h"

namespace replay {

using namespace bp;

namespace {

// Hashes the file's raw bytes. A file that cannot be opened yields the hash of zero bytes, with no
// error reported.
uint64_t hashFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return hashBytes(bytes.str());
}

}  // namespace

void AttemptRecorder::Awake() {
    bp::claimLatest(instance, *this);
    // The autopilot's demonstration is no attempt of the player's.
    if (const LevelManager* lm = LevelManager::instance.get(); lm && lm->demonstration) {
        // With finished_ set and the tap not claimed, stepControls and finish both return at once,
        // so nothing is recorded or written.
        finished_ = true;
        return;
    }
    ControlTap::claim(*this, *this);
    // The level controller woke first and has settled which level this is.
    const PrefStore* prefs = world().service<PrefStore>();
    record_.level = prefs ? prefs->getInt("currentLevel", 0) : 0;
    if (!levelDir.empty())
        record_.levelHash = hashFile(levels::LevelBuilder::pathFor(levelDir, record_.level));
    record_.buildId = std::string(buildId());
}

void AttemptRecorder::stepControls(VehicelController& bus, ControlState& controls) {
    if (finished_) return;
    if (record_.steps.empty()) {
        record_.steps.reserve(4096);  // the first 80 s without a reallocation
        // Taken at the first step, the same moment at which ReplayPlayer computes the digest it
        // compares with this one.
        record_.tuningDigest = tuningDigest(bus);
        record_.steeringSensitivity = bus.steeringSensitivity;
    }
    const size_t step = record_.steps.size();
    // At the cap the steps, the final pose and the outcome stay as the last kept step left them.
    if (step >= kMaxSteps) return;
    // Hashed before this step is appended, so entry k belongs to step k * kStepsPerPoseHash,
    // counting from 0. ReplayPlayer looks hashes up by that rule.
    if (step % kStepsPerPoseHash == 0) record_.poseHashes.push_back(poseHash(bus));
    const LevelManager* lm = LevelManager::instance.get();
    record_.steps.push_back(toStep(controls, lm && lm->barrierRaised()));
    // Overwritten at each kept step, so the last one remains.
    record_.finalPose = poseOf(bus);
    // Parked wins when both flags are set. With neither set the outcome is left alone, so an
    // earlier result is not cleared.
    if (bus.isEnd)
        record_.outcome = Outcome::Parked;
    else if (bus.isoneTime)
        record_.outcome = Outcome::Crashed;
}

void AttemptRecorder::Update() {
    if (const LevelManager* lm = LevelManager::instance.get(); lm && lm->lastStars() > 0)
        record_.stars = lm->lastStars();
}

void AttemptRecorder::OnDestroy() {
    finish();
}

void AttemptRecorder::finish() {
    if (finished_) return;
    finished_ = true;
    ControlTap::release(*this);
    if (record_.steps.empty() || replaysDir.empty()) return;
    // The level number is used as stored for the folder, while the warning below prints it one
    // higher: level 0 goes to level_000 and is reported as level 1.
    saved_ = saveAttempt(replaysDir, record_);
    if (!saved_.error.empty())
        logWarn("replays: the attempt on level %d was not kept: %s", record_.level + 1, saved_.error.c_str());
}

}  // namespace replay
