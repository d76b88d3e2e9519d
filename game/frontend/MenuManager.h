// The main menu's panel holder: which panel is which, the exit confirmation's two
// answers and the click sound the menu buttons share. One per menu scene; the level
// grid and the mode selection reach its panels through `instance`.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Handle.h"

class MenuManager : public bp::Component {
    BP_COMPONENT(MenuManager)
    BP_OPS(MenuManager, BP_OP(MenuManager, ExitYes), BP_OP(MenuManager, ExitNo),
           BP_OP(MenuManager, ButtonClick))

  public:
    // The menu scene's manager; a later one replaces an earlier one.
    static inline bp::Ref<MenuManager> instance;

    bp::Ref<bp::GameObject> levelSelectionpanel;
    bp::Ref<bp::GameObject> mainMenupanel;
    bp::Ref<bp::GameObject> ExitPannel;
    bp::Ref<bp::GameObject> settingPanel;
    bp::Ref<bp::GameObject> loading;
    bp::Ref<bp::GameObject> modeSelectionPanel;
    // One per mode: 0 classic, 1 modern, 2 challenge.
    std::vector<bp::Ref<bp::GameObject>> modeSelected;

    void Awake() override;
    // Asks for the banner and puts the music back to the player's volume (gameplay
    // turns it down while the bus runs).
    void Start() override;
    void remapRefs(const bp::CloneMap& map) override;

    // Ends the program: the store's pending writes are committed first, then the frame
    // loop stops before another frame runs.
    void ExitYes();
    void ExitNo();
    void ButtonClick();
};
