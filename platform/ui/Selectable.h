// Shared part of the interactive widgets (Button, Slider): the interactable flag and
// the colour tints of the normal, pressed and disabled looks, applied to the target
// graphic when drawing (the graphic's own colour is never changed).
#pragma once

#include <vector>

#include "core/Component.h"
#include "ui/Graphic.h"
#include "ui/PointerHandler.h"

namespace bp {

class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    // Graphic that shows the state; empty means the Graphic on this object.
    Ref<Graphic> targetGraphic;
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // While pressed the widget and everything below it draw at this scale about its
    // centre (a push-in look); hit-testing keeps the unscaled rectangle.
    float pressedScale = 0.94f;

    bool IsInteractable() const { return interactable; }
    // Held by at least one pointer that pressed it while interactable.
    bool isPressed() const { return !heldBy_.ids.empty(); }
    Color currentTint() const;
    Graphic* graphic() const;

    void OnDisable() override { heldBy_.ids.clear(); }
    void remapRefs(const CloneMap& map) override;

  protected:
    bool holds(int pointerId) const;
    void hold(int pointerId);
    bool release(int pointerId);  // whether it was held by that pointer

  private:
    // Which pointers hold it; a template copy starts with none.
    struct Held {
        std::vector<int> ids;
        Held() = default;
        Held(const Held&) {}
        Held& operator=(const Held&) { return *this; }
    };
    Held heldBy_;
};

}  // namespace bp
