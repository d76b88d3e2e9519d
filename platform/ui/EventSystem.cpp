// Pointer routing: hit-test, hand the pointer to a handler, keep it there until it lifts.
#include "ui/EventSystem.h"

#include <algorithm>

#include "input/Touch.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/Selectable.h"
#include "ui/UiLayout.h"
#include "ui/UiSystem.h"

namespace bp {

// Only queues the event; process() handles it after the real touches, in the order of injection.
void EventSystem::injectPointer(int pointerId, PointerPhase phase, Vec2 position) {
    injected_.push_back({pointerId, phase, position});
}

// Both events land in the same batch at one position, so a press and its click can happen within
// one process() call.
void EventSystem::injectTap(Vec2 position, int pointerId) {
    injectPointer(pointerId, PointerPhase::Down, position);
    injectPointer(pointerId, PointerPhase::Up, position);
}

GameObject* EventSystem::raycast(Vec2 screen) const {
    return raycastIn(ui_.currentFrame(), screen);
}

// Gives the object that would take the press, which may be an ancestor of the graphic that was
// hit.
GameObject* EventSystem::pressTargetAt(Vec2 screen) const {
    return handlerFor(raycast(screen));
}

GameObject* EventSystem::pressedBy(int pointerId) const {
    const Pointer* p = find(pointerId);
    return p ? p->press.get() : nullptr;
}

// Settled when the pointer goes down and kept while it moves; a graphic without any handler counts
// too.
bool EventSystem::pointerOverUi(int pointerId) const {
    const Pointer* p = find(pointerId);
    return p && p->overUi;
}

// The result points into pointers_, so adding or erasing a pointer invalidates it.
EventSystem::Pointer* EventSystem::find(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

const EventSystem::Pointer* EventSystem::find(int id) const {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

GameObject* EventSystem::raycastIn(const UiFrame& frame, Vec2 screen) {
    // Walked from the back because later elements are drawn on top, so the first match is the
    // topmost one.
    for (auto it = frame.elements.rbegin(); it != frame.elements.rend(); ++it) {
        GameObject* o = it->object;
        // The frame may predate a panel switch made by an earlier event this frame.
        if (!o->activeInHierarchy() || !it->quad.contains(screen)) continue;
        for (const auto& c : o->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g && g->raycastTarget && g->isActiveAndEnabled()) return o;
        }
    }
    return nullptr;
}

// Climbs from the hit object to the nearest one with an enabled handler, so a press on a label
// inside a button goes to the button. A null hit gives null.
GameObject* EventSystem::handlerFor(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent()) {
        for (const auto& c : o->components())
            if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return o;
        if (o->getComponent<Canvas>()) break;  // nothing above the canvas takes UI pointers
    }
    return nullptr;
}

template <class Fn>
void EventSystem::deliver(GameObject& target, Fn&& fn) {
    // Handlers may add components to the object; walk what was there when the event came.
    std::vector<Component*> comps;
    comps.reserve(target.components().size());
    for (const auto& c : target.components()) comps.push_back(c.get());
    for (Component* c : comps) {
        // Tested just before each call, since an earlier handler may have disabled this component.
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PointerHandler*>(c)) fn(*h);
    }
}

// Pressed pointers are forgotten without an up event to their targets.
void EventSystem::reset() {
    pointers_.clear();
    injected_.clear();
    selected_.reset();
    focusVisible = false;
}

// Real touches go first, then injected events; with null touches only the injected ones are
// handled.
void EventSystem::process(const UiFrame& frame, const std::vector<Touch>* touches) {
    if (touches) {
        for (const Touch& t : *touches) {
            if (t.synthetic) continue;
            switch (t.phase) {
                case TouchPhase::Began:
                    handle(frame, t.id, PointerPhase::Down, t.position);
                    break;
                case TouchPhase::Moved:
                    handle(frame, t.id, PointerPhase::Move, t.position);
                    break;
                case TouchPhase::Stationary:
                    break;
                case TouchPhase::Ended:
                    handle(frame, t.id, PointerPhase::Up, t.position);
                    break;
                case TouchPhase::Canceled:
                    handle(frame, t.id, PointerPhase::Cancel, t.position);
                    break;
            }
        }
    }
    // Handlers may inject more; those wait for the next frame.
    std::vector<Injected> batch;
    batch.swap(injected_);
    for (const Injected& e : batch) handle(frame, e.id, e.phase, e.position);
}

// Down picks a target, and later events of that id go to it wherever the pointer moves, until Up
// or Cancel removes the entry.
void EventSystem::handle(const UiFrame& frame, int id, PointerPhase phase, Vec2 pos) {
    PointerEventData data;
    data.pointerId = id;
    data.position = pos;

    if (phase == PointerPhase::Down) {
        // A second Down for a pointer already held counts as a move, so its target is not pressed
        // twice.
        if (find(id)) {
            handle(frame, id, PointerPhase::Move, pos);
            return;
        }
        GameObject* hit = raycastIn(frame, pos);
        GameObject* target = handlerFor(hit);
        // Stored before the handlers run, so they can query the pointer, and stored even without a
        // target, so pointerOverUi() can answer for it.
        pointers_.push_back({id, Ref<GameObject>(target), pos, pos, false, hit != nullptr});

        GameObject* sel = nullptr;
        if (target) {
            auto* s = target->getComponent<Selectable>();
            if (s && s->isActiveAndEnabled() && s->IsInteractable()) sel = target;
        }
        // A press on anything but an interactable Selectable, empty space included, clears the
        // selection.
        selected_ = sel;
        focusVisible = false;
        if (id == 0) primaryPressed_ = true;

        if (target) {
            data.pressPosition = pos;
            data.pointerPress = target;
            data.hovered = hit;
            deliver(*target, [&](PointerHandler& h) { h.OnPointerDown(data); });
        }
        return;
    }

    Pointer* p = find(id);
    // A move or lift whose Down was never seen, or came before reset(), is ignored.
    if (!p) return;

    if (phase == PointerPhase::Move) {
        Vec2 delta = pos - p->last;
        if (delta == Vec2(0.f)) return;
        // Updated below the threshold too. With a threshold of 10 and three moves of 4 in one
        // line, the distances are 4, 8 and 12, so the first OnDrag comes at the third with a delta
        // of 4; pressPosition gives the full 12.
        p->last = pos;
        GameObject* target = p->press.get();
        if (!target || !target->activeInHierarchy()) return;
        if (!p->dragging) {
            float threshold = dragThreshold;
            deliver(*target, [&](PointerHandler& h) {
                // A single handler that declines the threshold sets it to 0 for the whole object,
                // and the drag starts with the first movement.
                if (!h.useDragThreshold()) threshold = 0.f;
            });
            if (glm::length(pos - p->pressPosition) < threshold) return;
            p->dragging = true;
        }
        data.delta = delta;
        data.pressPosition = p->pressPosition;
        data.dragging = true;
        data.pointerPress = target;
        data.hovered = raycastIn(frame, pos);
        deliver(*target, [&](PointerHandler& h) { h.OnDrag(data); });
        return;
    }

    // Up or Cancel: forget the pointer before any handler runs, so a handler that injects
    // or queries sees it gone.
    Pointer done = *p;
    // Erasing invalidates p, so the code below works from the copy.
    std::erase_if(pointers_, [&](const Pointer& q) { return q.id == id; });
    GameObject* target = done.press.get();
    if (!target || !target->activeInHierarchy()) return;
    GameObject* hit = raycastIn(frame, pos);
    data.delta = pos - done.last;
    data.pressPosition = done.pressPosition;
    data.dragging = done.dragging;
    data.pointerPress = target;
    data.hovered = hit;
    deliver(*target, [&](PointerHandler& h) { h.OnPointerUp(data); });
    // A click needs a lift, not a cancel, a target still active after OnPointerUp, and the same
    // handler under the pointer; another child of the same button will do. Having dragged does not
    // prevent it, but handlers can read data.dragging.
    if (phase == PointerPhase::Up && target->activeInHierarchy() && handlerFor(hit) == target)
        deliver(*target, [&](PointerHandler& h) { h.OnPointerClick(data); });
}

}  // namespace bp
