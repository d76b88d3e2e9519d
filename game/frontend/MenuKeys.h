// The desktop's ways out of the menus: Escape (or the pad's B or Back) goes back one
// panel, from the main panel to the exit confirmation and from there back to the main
// panel; the window's close button asks through the same confirmation, and a second
// close while it is showing ends the game.
#pragma once

#include "core/Component.h"

class MenuKeys : public bp::Component {
    BP_COMPONENT(MenuKeys)
    BP_OPS(MenuKeys, BP_OP(MenuKeys, Back), BP_OP(MenuKeys, OnCloseRequest))

  public:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // One panel back from whatever is showing.
    void Back();
    void OnCloseRequest();
};
