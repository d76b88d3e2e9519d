// The attempts kept under the data directory: replays/level_NNN/attempt_SEQ.bpr for the
// newest few of each level and replays/level_NNN/best.bpr for its best. Writing one
// attempt removes the older ones beyond the limit; a damaged file found on the way is
// logged and replaced, never fatal.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/replay/AttemptRecord.h"

namespace replay {

inline constexpr size_t kKeptAttempts = 5;

struct SavedAttempt {
    std::filesystem::path path;  // the attempt file written; empty on failure
    bool newBest = false;        // best.bpr now holds this attempt
    std::string error;
};

std::filesystem::path levelFolder(const std::filesystem::path& replaysDir, int level);

// Writes `record` as its level's newest attempt, updates the best, prunes the rest.
SavedAttempt saveAttempt(const std::filesystem::path& replaysDir, const AttemptRecord& record,
                         size_t keep = kKeptAttempts);

// The level's attempt files, oldest first.
std::vector<std::filesystem::path> listAttempts(const std::filesystem::path& replaysDir, int level);

}  // namespace replay
