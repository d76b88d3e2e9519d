// The main menu's start-up (which panel opens first, and once per run the progress
// load) and its three buttons: play, exit and settings.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"

class MainMenuScript : public bp::Component {
    BP_COMPONENT(MainMenuScript)
    BP_OPS(MainMenuScript, BP_OP(MainMenuScript, PlayBtnClick), BP_OP(MainMenuScript, ExitbtnClick),
           BP_OP(MainMenuScript, SettingBtnCick))

  public:
    // Shown behind the main menu; hidden while the mode selection is open.
    bp::Ref<bp::GameObject> player;

    void Start() override;
    void remapRefs(const bp::CloneMap& map) override;

    void PlayBtnClick();
    void ExitbtnClick();
    void SettingBtnCick();
};
