// A button: click bindings (run when a pointer that pressed it lifts over it), and
// pointer-down / pointer-up bindings for hold buttons such as pedals
// (down: CarsController.ToogleAccelerate(1), up: the same with 0). A button that is not
// interactable still takes the pointer (nothing beneath sees it) but runs nothing. A
// pointer-up binding runs for every pointer whose down binding ran, even if the button
// became non-interactable in between, so a held pedal is always let go.
#pragma once

#include <vector>

#include "ui/Selectable.h"
#include "ui/UiBinding.h"

namespace bp {

class Button : public Selectable {
    BP_COMPONENT(Button)
  public:
    std::vector<UiBinding> onClick;
    std::vector<UiBinding> onPointerDown;
    std::vector<UiBinding> onPointerUp;

    // Runs the click bindings as a tap would (automation that does not go through pointers).
    void click();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void remapRefs(const CloneMap& map) override;
};

}  // namespace bp
