// The bus tuning table of the gameplay scene. Only the first record is ever used; the
// scene rebuilds the table on every load, so the in-place bump of GetCurrentSetting
// lasts one level.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Slot.h"
#include "game/vehicle/Buse.h"

namespace bp {

class BusManualSetting : public Component {
    BP_COMPONENT(BusManualSetting)

  public:
    std::vector<Buse> Buses;  // at least one record
    static inline Ref<BusManualSetting> Instance;

    void Awake() override { claimLatest(Instance, *this); }

    // The record to use: always the first (busNo selects nothing), with 0.8 added to
    // its TurnForce and BackToNormalTurnForce, in place.
    Buse& GetCurrentSetting(int busNo);
};

}  // namespace bp
