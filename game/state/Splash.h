// The game's own splash object. Besides showing the splash it carries two flags that
// live for the whole run: whether gameplay sent the player back to the menu, and
// whether this run has already restored the saved progress.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"
#include "core/RunState.h"

class Splash : public bp::Component {
    BP_COMPONENT(Splash)
  public:
    // Set when gameplay returns to the main menu; cleared when the player backs out of
    // the level or mode selection.
    static inline bool isBackFromGameplay = false;
    // False at process start; set once the progress load has run.
    static inline bool isoneTime = false;
    static inline const bp::RunStateReset resetRunFlags{[] {
        isBackFromGameplay = false;
        isoneTime = false;
    }};

    static inline bp::Ref<Splash> _instance;
    static Splash* Instance() { return _instance.get(); }

    // Keeps the first instance across scene loads; a later duplicate removes its object.
    void Awake() override;
};
