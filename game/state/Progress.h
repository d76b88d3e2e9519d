// The rules that move the player's progress between memory and the preference store:
// the once-per-run load, the success and failure bookkeeping, block completion and
// the state each level shows in the selection grid.
//
// Stored format: "SaveUnlockLvl"N / "SaveFailedLvl"N hold entry N of each list, with
// "UnlockLevel" and "FailedLevel" as the counters the screens show. Those counters do
// not always equal the number of entries last written (the first run's seed 0 is never
// counted, and "FailedLevel" counts crashes), so loading by them could drop the last
// completed level or bring back failures the player has since cleared. We therefore
// also write "SaveUnlockLvlCount" and "SaveFailedLvlCount", the exact entry counts,
// every time a list is rewritten, and load by them when present. A store written
// without them still loads (see LoadProgress).
#pragma once

#include <string>
#include <vector>

namespace bp {
class PrefStore;
class World;
}  // namespace bp
class SaveValues;

namespace progress {

constexpr int kLevelCount = 120;
constexpr int kLastLevel = 119;
constexpr int kBlockSize = 40;

inline std::string unlockKey(int n) {
    return "SaveUnlockLvl" + std::to_string(n);
}
inline std::string failedKey(int n) {
    return "SaveFailedLvl" + std::to_string(n);
}
inline constexpr const char* kUnlockCountKey = "SaveUnlockLvlCount";
inline constexpr const char* kFailedCountKey = "SaveFailedLvlCount";

bool contains(const std::vector<int>& list, int value);

// The progress load; the caller runs it once per run (guarded by Splash::isoneTime)
// and sets the flag afterwards.
void LoadProgress(bp::PrefStore& prefs, SaveValues& save);
// The main menu's start-up: runs LoadProgress only while Splash::isoneTime is false.
void LoadProgressOnce(bp::PrefStore& prefs, SaveValues& save);

// Rewrites a whole list to its numbered keys plus its exact count.
void WriteUnlockedList(bp::PrefStore& prefs, const std::vector<int>& list);
void WriteFailedList(bp::PrefStore& prefs, const std::vector<int>& list);

// The player goes on from a completed level: it is recorded (also the last level, whose
// completion would otherwise be lost in the wrap), then "currentLevel" advances, or wraps
// to 0 after the last level, when the caller loads "GamePlay" and routes no further.
struct SuccessResult {
    bool wrapped = false;      // it was the last level; "currentLevel" is now 0
    bool newlyListed = false;  // the level entered the unlocked list with this success
};
SuccessResult RecordSuccess(bp::PrefStore& prefs, SaveValues& save);

// A crash on the current level: counts it and lists the level as failed unless it is
// already listed in either list. The advance to the next level is the caller's.
void RecordFailure(bp::PrefStore& prefs, SaveValues& save);

// Advances "currentLevel" by one unless it is on the last level (crash and rewarded skip).
void AdvanceLevel(bp::PrefStore& prefs);

// A block of 40 is complete: mode flags cleared, the menu opens on the mode selection,
// "FailedLevel" is 0 and the failed list is emptied in memory. Loading the main menu is
// the caller's.
void ApplyBlockCompletion(bp::PrefStore& prefs, SaveValues& save);

// Whether the unlocked list size closes a block (exactly 40 or 80 entries).
bool IsBlockBoundary(const SaveValues& save);

enum class LevelState { Unlocked, Failed, Open, Locked };
// How a level shows in the selection grid.
LevelState StateForGrid(const SaveValues& save, int level);
// Whether choosing the level is refused: in neither list, not a block's first level,
// and the player has gone on from a completed level at least once (any Tutorial but 0).
bool IsChoiceRefused(const SaveValues& save, int level, int tutorial);

}  // namespace progress
