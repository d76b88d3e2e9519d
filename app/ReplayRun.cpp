/*
 * Plays one recorded attempt back and turns the outcome into a JSON line and an exit status.
 * load() has to succeed first, since queue() passes on the record it stored. over() is then asked
 * after each frame: it watches the shared ReplayPlayer instance, paces a headless run and fixes
 * the timings when the player ends. report() combines those timings with the same player instance,
 * so it needs that instance to be still there.
 */
#include "app/ReplayRun.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/World.h"
#include "game/levels/LevelBuilder.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplaySession.h"

bool ReplayRun::load(const std::string& path, const std::string& levelDir) {
    path_ = path;
    replay::DecodeResult r = replay::readAttemptFile(path);
    if (!r) {
        error_ = r.error;
        return false;
    }
    const std::string levelPath = levels::LevelBuilder::pathFor(levelDir, r.record->level);
    std::ifstream in(levelPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The hash covers the raw bytes, hence the binary open. A level file that cannot be opened is
    // refused with the same message as a changed one.
    if (!in || replay::hashBytes(bytes.str()) != r.record->levelHash) {
        error_ = "replay " + path + ": level " + std::to_string(r.record->level) + " (" + levelPath +
                 ") has changed since this attempt was recorded; it cannot be replayed";
        return false;
    }
    record_ = std::make_shared<const replay::AttemptRecord>(std::move(*r.record));
    return true;
}

void ReplayRun::queue() const {
    replay::ReplaySession::pending = replay::PendingReplay{record_, replay::ReplayMode::Check};
}

bool ReplayRun::over(bp::World& world, bool headless) {
    const auto now = Clock::now();
    // A zero time point means not started, so wall time counts from the first call.
    if (started_ == Clock::time_point{}) started_ = now;
    const replay::ReplayPlayer* p = replay::ReplayPlayer::instance.get();
    // Taken once: later calls must not move endedAt_, or the windowed linger would never run out.
    if (!ended_ && p && p->ended()) {
        ended_ = true;
        endedAt_ = now;
        gameSeconds_ = double(p->stepsPlayed()) * world.time().fixedDeltaTime;
        wallSeconds_ = std::chrono::duration<double>(now - started_).count();
    }
    if (ended_) return headless || now - endedAt_ > std::chrono::milliseconds(1500);
    if (headless) {
        // At 50 s of game time this waits until 0.5 s after the start; a run already behind that
        // is not delayed.
        const auto due = started_ + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(world.time().fixedTime / kMaxSpeed));
        std::this_thread::sleep_until(due);
    }
    return false;
}

int ReplayRun::report(std::ostream& out, std::ostream& err) const {
    const replay::ReplayPlayer* p = replay::ReplayPlayer::instance.get();
    nlohmann::json line;
    line["replay"] = path_;
    line["level"] = record_ ? record_->level : -1;
    line["steps"] = record_ ? record_->steps.size() : 0;
    if (!p || !ended_) {
        err << "busparking: replay " << path_ << ": the run ended before the replay did\n";
        line["result"] = "unfinished";
        out << line.dump() << std::endl;
        return kReplayDiverged;
    }
    const replay::ReplayState s = p->state();
    line["result"] = s == replay::ReplayState::Matched    ? "matched"
                     : s == replay::ReplayState::Diverged ? "diverged"
                                                          : "refused";
    line["stepsPlayed"] = p->stepsPlayed();
    line["hashesChecked"] = p->hashesChecked();
    const replay::Pose& f = p->finalPose();
    line["finalPose"] = {f.position[0], f.position[1], f.position[2], f.rotation[0],
                         f.rotation[1], f.rotation[2], f.rotation[3]};
    line["gameSeconds"] = gameSeconds_;
    line["wallSeconds"] = wallSeconds_;
    // Wall time is zero when the first call already finds the replay ended.
    line["speed"] = wallSeconds_ > 0 ? gameSeconds_ / wallSeconds_ : 0.0;
    out << line.dump() << std::endl;
    if (s == replay::ReplayState::Matched) return 0;
    err << "busparking: replay " << path_ << ": " << p->message() << "\n";
    return s == replay::ReplayState::Refused ? kReplayRefused : kReplayDiverged;
}
