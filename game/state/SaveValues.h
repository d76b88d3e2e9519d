// The player's progress lists in memory (unlocked and failed level numbers) and the
// cross-scene flags. One live instance serves the whole run; the store holds the
// saved copies of the lists (see Progress.h for every rule that touches them).
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/RunState.h"

class SaveValues : public bp::Component {
    BP_COMPONENT(SaveValues)
  public:
    // Level numbers completed, in the order first completed (plus the seed 0).
    std::vector<int> unlockLvl;
    // Level numbers crashed on and not completed, in the order first failed.
    std::vector<int> FailedLvl;

    // Set when gameplay sends the player back to the level selection.
    static inline bool isBackFromGameplay = false;
    // The mode chosen on the mode selection; exactly one is set while a block is played.
    static inline bool isClassicMode = false;
    static inline bool isModernMode = false;
    static inline bool isChallengeMode = false;
    static inline const bp::RunStateReset resetRunFlags{[] {
        isBackFromGameplay = false;
        isClassicMode = isModernMode = isChallengeMode = false;
    }};

    static inline bp::Ref<SaveValues> _instance;
    static SaveValues* instance() { return _instance.get(); }

    // Keeps the first instance across scene loads; a later duplicate removes its object.
    void Awake() override;
};
