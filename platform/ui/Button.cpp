// Button presses, releases and clicks to bindings.
#include "ui/Button.h"

#include "core/GameObject.h"
#include "core/World.h"

namespace bp {

void Button::click() {
    // Tests for being active and enabled itself, since a direct call does not pass through
    // EventSystem::deliver(), which skips disabled components.
    if (interactable && isActiveAndEnabled()) invokeAll(onClick, gameObject().path());
}

void Button::OnPointerDown(const PointerEventData& e) {
    if (!interactable) return;
    // Recorded before the bindings run, so the matching lift is recognised whatever they change.
    hold(e.pointerId);
    invokeAll(onPointerDown, gameObject().path());
}

void Button::OnPointerUp(const PointerEventData& e) {
    if (release(e.pointerId)) invokeAll(onPointerUp, gameObject().path());
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable) invokeAll(onClick, gameObject().path());
}

// Each binding list needs its own line here, including one added later.
void Button::remapRefs(const CloneMap& map) {
    Selectable::remapRefs(map);
    remapBindings(onClick, map);
    remapBindings(onPointerDown, map);
    remapBindings(onPointerUp, map);
}

}  // namespace bp
