// Records the attempt of one "GamePlay" load: the bus's controls at every physics step,
// taken where they are final (the bus's control tap), with a pose hash every second,
// the attempt's outcome and stars. When the attempt ends (the scene goes, the game
// closes, or the player asks to watch it) it is written under the data directory's
// replays/ folder; with no data directory it stays in memory.
#pragma once

#include <string>

#include "core/Component.h"
#include "game/replay/AttemptRecord.h"
#include "game/replay/AttemptStore.h"
#include "game/vehicle/ControlTap.h"

namespace replay {

class AttemptRecorder : public bp::Component, public bp::ControlTap {
    BP_COMPONENT(AttemptRecorder)

  public:
    // Scene-local: the newest instance wins.
    static inline bp::Ref<AttemptRecorder> instance;

    std::string replaysDir;  // where attempts are kept; empty: not written
    std::string levelDir;    // the level files, for the level file's hash

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void stepControls(bp::VehicelController& bus, bp::ControlState& controls) override;

    // Ends the attempt (later steps are not kept) and writes it, once.
    void finish();
    bool finished() const { return finished_; }
    const AttemptRecord& record() const { return record_; }
    const SavedAttempt& saved() const { return saved_; }

  private:
    AttemptRecord record_;
    bool finished_ = false;
    SavedAttempt saved_;
};

}  // namespace replay
