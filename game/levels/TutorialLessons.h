// The rules of the first five levels' lessons, over plain state so they can be tried for
// every combination of stored flags without a scene.
//
// Each of the levels 0-4 teaches one action and owns one stored step flag (1: learned).
// The accelerate flag doubles as the open/closed state of the accelerate step, which the
// lessons of levels 1-3 re-open while they run and close again when they end.
//
// The level controller marks done, at each level start, the lessons of the levels the
// player has gone past (all five from level 5 on); a lesson's own flag is written when
// its action has been done. So a fresh store teaches levels 0-4 in order, a finished
// lesson never repeats, and a store where all five flags are 1 has the tutorial finished.
#pragma once

#include <array>
#include <vector>

namespace bp {
class PrefStore;
}

namespace bp::tutorial {

inline constexpr int kLessonLevels = 5;  // levels 0-4 teach

// Stored step flags, one per lesson, indexed by the level that teaches it.
inline constexpr std::array<const char*, kLessonLevels> kFlagOfLevel = {
    "SpeedActionDone",  // 0: accelerate
    "PressGearBox",     // 1: direction gear
    "SecondAction",     // 2: steering
    "PressBreak",       // 3: brake
    "AfterCamRotate",   // 4: turn the camera
};

// The five flags as stored (index = the level that teaches the lesson).
using Flags = std::array<int, kLessonLevels>;

Flags readFlags(const PrefStore& prefs);

// The flag the lesson of `level` writes when it is done; nullptr past the tutorial.
const char* lessonFlag(int level);

// The flags the level controller writes 1 when `level` starts: the lessons of every
// level before it, all five from level 5 on. Never the current level's own lesson.
std::vector<const char*> flagsPassedAt(int level);

// Whether the lesson of `level` runs from its start with the flags as stored after the
// level controller's start-up.
bool lessonRuns(int level, const Flags& flags);

}  // namespace bp::tutorial
