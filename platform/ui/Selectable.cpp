// Interactable state and the tints of the interactive widgets.
#include "ui/Selectable.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/World.h"

namespace bp {

// Derives the widget's look from the interactable flag and the list of pointer ids holding it,
// with disabled taking precedence over pressed. hold() and release() maintain that list, so a
// widget held by two fingers stays pressed until both are released.
Color Selectable::currentTint() const {
    if (!interactable) return disabledColor;
    return isPressed() ? pressedColor : normalColor;
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

void Selectable::remapRefs(const CloneMap& map) {
    map.apply(targetGraphic);
}

bool Selectable::holds(int pointerId) const {
    return std::find(heldBy_.ids.begin(), heldBy_.ids.end(), pointerId) != heldBy_.ids.end();
}

void Selectable::hold(int pointerId) {
    if (!holds(pointerId)) heldBy_.ids.push_back(pointerId);
}

bool Selectable::release(int pointerId) {
    return std::erase(heldBy_.ids, pointerId) > 0;
}

}  // namespace bp
