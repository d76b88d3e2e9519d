#include "game/state/Progress.h"

#include <algorithm>

#include "core/Log.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "prefs/PrefStore.h"

namespace progress {

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

namespace {

bool validLevel(int v) {
    return v >= 0 && v < kLevelCount;
}

// Reads `count` entries; entries that are not level numbers are skipped with a log line
// so a damaged store cannot put nonsense into the lists.
std::vector<int> readEntries(bp::PrefStore& prefs, bool unlocked, int count) {
    std::vector<int> out;
    count = std::clamp(count, 0, 100000);
    for (int n = 0; n < count; ++n) {
        std::string key = unlocked ? unlockKey(n) : failedKey(n);
        int v = prefs.getInt(key, 0);
        if (!validLevel(v)) {
            bp::logError("progress: stored entry %s = %d is not a level number; skipped", key.c_str(), v);
            continue;
        }
        out.push_back(v);
    }
    return out;
}

void appendUnique(std::vector<int>& list, const std::vector<int>& entries) {
    for (int v : entries)
        if (!contains(list, v)) list.push_back(v);
}

}  // namespace

void LoadProgress(bp::PrefStore& prefs, SaveValues& save) {
    const bool hasUnlockCount = prefs.hasKey(kUnlockCountKey);
    const bool hasFailedCount = prefs.hasKey(kFailedCountKey);

    if (hasUnlockCount) {
        appendUnique(save.unlockLvl, readEntries(prefs, true, prefs.getInt(kUnlockCountKey, 0)));
    } else if (prefs.hasKey("CurrentUnlock")) {
        // A store written without counts: the unlocked list only ever grew and keys are
        // never deleted, so every consecutive entry from 0 is one the player earned.
        int n = 0;
        while (prefs.hasKey(unlockKey(n))) ++n;
        appendUnique(save.unlockLvl, readEntries(prefs, true, n));
    }
    // Level 0 is the seed every run starts from; the first run never stores it alone.
    if (!contains(save.unlockLvl, 0)) save.unlockLvl.insert(save.unlockLvl.begin(), 0);

    if (hasFailedCount) {
        appendUnique(save.FailedLvl, readEntries(prefs, false, prefs.getInt(kFailedCountKey, 0)));
    } else if (prefs.hasKey("CurrentUnlock") && !contains(save.FailedLvl, 0)) {
        int count = prefs.getInt("FailedLevel", 0);
        if (count >= 1) {
            // Without a count the crash counter may reach past the last rewrite; a level the
            // player has since completed is no longer failed.
            for (int v : readEntries(prefs, false, count))
                if (!contains(save.unlockLvl, v) && !contains(save.FailedLvl, v)) save.FailedLvl.push_back(v);
        }
    }
    Splash::isoneTime = true;
}

void LoadProgressOnce(bp::PrefStore& prefs, SaveValues& save) {
    if (!Splash::isoneTime) LoadProgress(prefs, save);
}

void WriteUnlockedList(bp::PrefStore& prefs, const std::vector<int>& list) {
    for (size_t n = 0; n < list.size(); ++n) prefs.setInt(unlockKey(static_cast<int>(n)), list[n]);
    prefs.setInt(kUnlockCountKey, static_cast<int>(list.size()));
}

void WriteFailedList(bp::PrefStore& prefs, const std::vector<int>& list) {
    for (size_t n = 0; n < list.size(); ++n) prefs.setInt(failedKey(static_cast<int>(n)), list[n]);
    prefs.setInt(kFailedCountKey, static_cast<int>(list.size()));
}

SuccessResult RecordSuccess(bp::PrefStore& prefs, SaveValues& save) {
    SuccessResult result;
    const int level = prefs.getInt("currentLevel", 0);
    prefs.setInt("CurrentUnlock", level);
    const int done = prefs.getInt("CurrentUnlock", 0);
    if (!contains(save.unlockLvl, done)) {
        save.unlockLvl.push_back(done);
        auto it = std::find(save.FailedLvl.begin(), save.FailedLvl.end(), level);
        if (it != save.FailedLvl.end()) save.FailedLvl.erase(it);
        WriteFailedList(prefs, save.FailedLvl);
        WriteUnlockedList(prefs, save.unlockLvl);
        prefs.setInt("UnlockLevel", prefs.getInt("UnlockLevel", 0) + 1);
        if (save.FailedLvl.empty()) prefs.setInt("FailedLevel", 0);
        result.newlyListed = true;
    }
    if (level > kLastLevel - 1) {
        prefs.setInt("currentLevel", 0);
        result.wrapped = true;
        return result;
    }
    prefs.setInt("currentLevel", prefs.getInt("currentLevel", 0) + 1);
    return result;
}

void RecordFailure(bp::PrefStore& prefs, SaveValues& save) {
    prefs.setInt("FailedLevel", prefs.getInt("FailedLevel", 0) + 1);
    const int level = prefs.getInt("currentLevel", 0);
    if (!contains(save.FailedLvl, level) && !contains(save.unlockLvl, level)) {
        save.FailedLvl.push_back(level);
        WriteFailedList(prefs, save.FailedLvl);
    }
}

void AdvanceLevel(bp::PrefStore& prefs) {
    const int level = prefs.getInt("currentLevel", 0);
    if (level < kLastLevel) prefs.setInt("currentLevel", level + 1);
}

void ApplyBlockCompletion(bp::PrefStore& prefs, SaveValues& save) {
    SaveValues::isClassicMode = SaveValues::isModernMode = SaveValues::isChallengeMode = false;
    Splash::isBackFromGameplay = true;
    prefs.setInt("FailedLevel", 0);
    save.FailedLvl.clear();
    // The numbered entries stay; the count says none of them is current.
    prefs.setInt(kFailedCountKey, 0);
}

bool IsBlockBoundary(const SaveValues& save) {
    return save.unlockLvl.size() == 40 || save.unlockLvl.size() == 80;
}

LevelState StateForGrid(const SaveValues& save, int level) {
    // The grid applies the open, unlocked and failed looks in that order, each over the
    // last, so a level in both lists ends failed; 0, 20 and 40 never take the failed look.
    if (contains(save.FailedLvl, level) && level != 0 && level != 20 && level != 40)
        return LevelState::Failed;
    if (contains(save.unlockLvl, level)) return LevelState::Unlocked;
    if (level == 0 || level == 40 || level == 80) return LevelState::Open;
    return LevelState::Locked;
}

bool IsChoiceRefused(const SaveValues& save, int level, int tutorial) {
    // Until the player has once gone on from a completed level every cell plays.
    return !contains(save.FailedLvl, level) && !contains(save.unlockLvl, level) && level != 0 &&
           level != 40 && level != 80 && tutorial != 0;
}

}  // namespace progress
