// The --replay run: reads and checks the file, hands it to the first "GamePlay" load,
// paces a headless replay (as fast as it goes, at most 100 times real time), says when
// it is over and reports how it went.
#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "game/replay/AttemptRecord.h"

namespace bp {
class World;
}

// Exit statuses of a replay run (docs/automation.md).
inline constexpr int kReplayRefused = 4;
inline constexpr int kReplayDiverged = 5;

class ReplayRun {
  public:
    // Reads `path` and checks it against the level files in `levelDir`; false (with
    // error()) when it cannot be played: unreadable, damaged, truncated, another format
    // version, or a level file changed since it was recorded.
    bool load(const std::string& path, const std::string& levelDir);
    const std::string& error() const { return error_; }
    int level() const { return record_->level; }

    // Puts the record in the replay session for the first "GamePlay" load.
    void queue() const;

    // Frame delta for a headless replay: the most physics steps a frame takes.
    static constexpr float kHeadlessFrameDt = 0.16f;
    static constexpr double kMaxSpeed = 100.0;

    // After a frame: true once the replay is over (a windowed one lingers a moment
    // on its last picture). `headless` runs are paced to at most kMaxSpeed real time.
    bool over(bp::World& world, bool headless);

    // One JSON line on `out` (what played, the final pose and the speed), a message on
    // `err` when the path diverged or the replay was refused; returns the exit status.
    int report(std::ostream& out, std::ostream& err) const;

  private:
    using Clock = std::chrono::steady_clock;
    std::string path_;
    std::string error_;
    std::shared_ptr<const replay::AttemptRecord> record_;
    Clock::time_point started_{};
    Clock::time_point endedAt_{};
    bool ended_ = false;
    double gameSeconds_ = 0;
    double wallSeconds_ = 0;
};
