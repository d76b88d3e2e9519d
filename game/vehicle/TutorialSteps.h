// What the driving controls, the bus and the orbit camera tell the gameplay tutorial:
// the player's first press of a taught control and the bus entering a prompt volume.
// The tutorial's controller implements it and claims `live` when it is created; callers
// skip their call while the slot is empty (levels without a tutorial, tests).
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace bp {

class TutorialSteps {
  public:
    virtual ~TutorialSteps() = default;

    virtual void SpeedActionCall() = 0;       // one-finger camera drag on the camera lesson
    virtual void AfterSpeedActionCall() = 0;  // accelerator pressed while that step is open
    virtual void PressBreak() = 0;            // brake pressed on the brake lesson
    virtual void PressGearBox() = 0;          // direction changed on the gear lesson
    virtual void PressSteering() = 0;         // steering wheel pressed while that step is open
    virtual void ShowSteering() = 0;          // the bus entered "SteerTrigger"
    virtual void ShowBreak() = 0;             // the bus entered "BreakTrigger"
    // The group of regular driving controls the prompts hide.
    virtual GameObject* mainControl() const = 0;

    // The live tutorial controller's component (it must also be a TutorialSteps).
    static inline Ref<Component> live;
    static TutorialSteps* get() { return dynamic_cast<TutorialSteps*>(live.get()); }
};

}  // namespace bp
