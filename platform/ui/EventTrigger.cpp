// Pointer events forwarded to a handler on another object.
#include "ui/EventTrigger.h"

#include "core/World.h"

namespace bp {

// Every pointer call resolves the target afresh through handler(), which yields null when the
// reference is empty, the component is inactive or disabled, or it does not implement
// PointerHandler. The event is then dropped.
PointerHandler* EventTrigger::handler() const {
    Component* c = target.get();
    return c && c->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

void EventTrigger::OnPointerDown(const PointerEventData& e) {
    if (auto* h = handler()) h->OnPointerDown(e);
}
void EventTrigger::OnDrag(const PointerEventData& e) {
    if (auto* h = handler()) h->OnDrag(e);
}
void EventTrigger::OnPointerUp(const PointerEventData& e) {
    if (auto* h = handler()) h->OnPointerUp(e);
}
void EventTrigger::OnPointerClick(const PointerEventData& e) {
    if (auto* h = handler()) h->OnPointerClick(e);
}
bool EventTrigger::useDragThreshold() const {
    const PointerHandler* h = handler();
    // With no usable handler this matches the PointerHandler default, so drags wait for the
    // threshold.
    return h ? h->useDragThreshold() : true;
}
void EventTrigger::remapRefs(const CloneMap& map) {
    map.apply(target);
}

}  // namespace bp
