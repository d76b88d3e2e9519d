/*
 * Decides from a level number and the stored step flags which lesson runs and which are already
 * behind the player; readFlags alone touches the store.
 */
#include "game/levels/TutorialLessons.h"

#include "prefs/PrefStore.h"

namespace bp::tutorial {

Flags readFlags(const PrefStore& prefs) {
    Flags f{};
    for (int i = 0; i < kLessonLevels; ++i) f[i] = prefs.getInt(kFlagOfLevel[i], 0);
    return f;
}

const char* lessonFlag(int level) {
    return level >= 0 && level < kLessonLevels ? kFlagOfLevel[level] : nullptr;
}

std::vector<const char*> flagsPassedAt(int level) {
    std::vector<const char*> out;
    // Clamped to 0..5: level 3 yields the flags of levels 0 to 2, level 40 all five.
    const int passed = level < 0 ? 0 : (level >= kLessonLevels ? kLessonLevels : level);
    for (int i = 0; i < passed; ++i) out.push_back(kFlagOfLevel[i]);
    return out;
}

bool lessonRuns(int level, const Flags& flags) {
    return level >= 0 && level < kLessonLevels && flags[level] != 1;
}

}  // namespace bp::tutorial
