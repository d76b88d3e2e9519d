// The game's own splash object ("MyAds"). It shows the game's title card, sends the
// start event, sets the frame-rate target and moves on to the main menu 2.5 s later.
// It also carries two flags that live for the whole run: whether gameplay sent the
// player back to the menu, and whether this run has already restored the saved
// progress.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"
#include "core/RunState.h"

class Splash : public bp::Component {
    BP_COMPONENT(Splash)
    BP_OPS(Splash, BP_OP(Splash, NextScene))

  public:
    static constexpr float kMenuDelay = 2.5f;  // game seconds on the splash
    static constexpr int kFrameRate = 60;
    static constexpr const char* kMenuScene = "MainMenu";

    // Set when gameplay returns to the main menu; cleared when the player backs out of
    // the level or mode selection.
    static inline bool isBackFromGameplay = false;
    // False at process start; set once the progress load has run.
    static inline bool isoneTime = false;
    static inline int Controltype = 0;
    static inline int totalunlockLvl = 0;
    static inline const bp::RunStateReset resetRunFlags{[] {
        isBackFromGameplay = false;
        isoneTime = false;
    }};

    static inline bp::Ref<Splash> _instance;
    static Splash* Instance() { return _instance.get(); }

    // Keeps the first instance across scene loads; a later duplicate removes its object.
    void Awake() override;
    void Start() override;

    void NextScene();

  private:
    bool duplicate_ = false;
};
