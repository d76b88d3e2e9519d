// The replay the next "GamePlay" load shows instead of a new attempt: the attempt just
// watched from the level-complete panel, or the file given with --replay. Kept across
// the load (a static, as the run's other flags), taken by the scene that shows it.
#pragma once

#include <memory>
#include <optional>

#include "core/RunState.h"
#include "game/replay/AttemptRecord.h"

namespace replay {

enum class ReplayMode {
    Watch,  // in the game: skippable, then back to the level-complete panel
    Check,  // --replay: played to the end and checked, nothing else
};

struct PendingReplay {
    std::shared_ptr<const AttemptRecord> record;
    ReplayMode mode = ReplayMode::Watch;
};

struct ReplaySession {
    static inline std::optional<PendingReplay> pending;
    static std::optional<PendingReplay> take() {
        std::optional<PendingReplay> p = std::move(pending);
        pending.reset();
        return p;
    }
    static inline const bp::RunStateReset resetPending{[] { pending.reset(); }};
};

}  // namespace replay
