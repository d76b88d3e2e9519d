// What the bus, its controls and the steering wheel ask of the level in play. The level
// controller implements it and claims `live` when it is created; outside a level (the
// sandbox, the drive harness) the slot is empty and the bus only drives.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {

class LevelLink {
  public:
    virtual ~LevelLink() = default;

    // The level's first-frame set-up (the bus on its start marker, the tutorial flags),
    // run at most once; the controls and the wheel call it before reading either.
    virtual void PrepareLevel() = 0;
    // The level starts with the bus in reverse.
    virtual bool startsInReverse() const = 0;
    // Aims the follow camera at the bus, or at the reverse anchor while reversing.
    virtual void FllowCam() = 0;
    virtual void setFollowTurnSpeed(float turnSpeed) = 0;

    // An obstacle contact now changes nothing (the completion screen is up, or the
    // level is already on its way out).
    virtual bool ignoresCrash() const = 0;
    // The level's part of a crash: the skip label, the orbit camera off.
    virtual void BusCrashed() = 0;
    // 1.2 s after a crash: the advance and the next-level routing.
    virtual void AdvanceAfterCrash() = 0;
    // The bus entered the bay: the parking fill, the celebration, the banner.
    virtual void BusParked() = 0;
    // The block-end pop-up's time is up: back to the menu.
    virtual void GotoLvlSelection() = 0;
    // The autopilot is showing the player how the level is driven: the drive counts for
    // nothing (no failure, no completion, no events).
    virtual bool demonstrating() const { return false; }
    // False while a recorded attempt is being shown again: the bus still drives, brakes
    // and parks as it did, but no failure, star or analytics event comes of it.
    virtual bool recordsAttempt() const { return true; }

    static inline Ref<Component> live;
    static LevelLink* get() { return dynamic_cast<LevelLink*>(live.get()); }
};

}  // namespace bp
