// Package-wide values kept only in statics.
#pragma once

#include <string>

#include "core/RunState.h"

namespace TarvoPkg {

class MyGlobalValues {
  public:
    // The reward name the ad test menu writes to the log when a rewarded video completes.
    static inline std::string rewardType = "doublecoins";
    static inline int selectedLvl = 1;
    static inline bool isAdsBlock = false;
    static inline const bp::RunStateReset resetRunValues{[] {
        rewardType = "doublecoins";
        selectedLvl = 1;
        isAdsBlock = false;
    }};
};

}  // namespace TarvoPkg
