// Routes pointers to UI elements (world.service<bp::EventSystem>()). Every touch from
// bp::Input (synthetic pinch fingers excepted) and every injected pointer goes to the
// topmost raycast-target graphic under it, then to the nearest object at or above it
// with a PointerHandler; that object keeps the pointer until it lifts. Pointers are
// independent, so one finger can hold a pedal while another drags the wheel.
// Processing happens once per frame before the components' Update.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Handle.h"
#include "ui/PointerHandler.h"

namespace bp {

class UiSystem;
struct UiFrame;
struct UiBinding;
struct Touch;

enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };

class EventSystem {
  public:
    explicit EventSystem(UiSystem& ui) : ui_(ui) {}

    // Pixels a pointer must travel from its press before drags are delivered.
    float dragThreshold = 10.f;

    // The last element pressed that can be selected (an interactable Button or Slider);
    // a press anywhere else clears it.
    GameObject* selected() const { return selected_.get(); }
    void setSelected(GameObject* object) { selected_ = object; }
    // The selection was moved by keys or a gamepad (drawn as focus); a press clears it.
    bool focusVisible = false;
    // Pointer 0 went down during this frame's processing.
    bool primaryPointerPressedThisFrame() const { return primaryPressed_; }

    // Queued and processed, in order, with the next frame's pointers. Use ids the real
    // touches do not use at the same time (automation: any id, on a headless run).
    void injectPointer(int pointerId, PointerPhase phase, Vec2 position);
    void injectTap(Vec2 position, int pointerId = 0);

    // Queries against the current layout.
    GameObject* raycast(Vec2 screen) const;        // topmost raycast-target graphic
    GameObject* pressTargetAt(Vec2 screen) const;  // the object a press there would reach
    GameObject* pressedBy(int pointerId) const;    // holder of a pointer that is down
    bool pointerOverUi(int pointerId) const;       // that pointer went down on a UI graphic
    int pointersDown() const { return static_cast<int>(pointers_.size()); }

    // Called with every binding a widget runs (automation traces); may be empty.
    std::function<void(const std::string& source, const UiBinding& binding)> onBinding;

    // ---- driven by UiSystem
    void beginFrame() { primaryPressed_ = false; }
    void process(const UiFrame& frame, const std::vector<Touch>* touches);
    void reset();  // forget every pointer and the selection (scene change)

  private:
    struct Pointer {
        int id;
        Ref<GameObject> press;
        Vec2 pressPosition, last;
        bool dragging = false;
        bool overUi = false;
    };
    struct Injected {
        int id;
        PointerPhase phase;
        Vec2 position;
    };
    void handle(const UiFrame& frame, int id, PointerPhase phase, Vec2 position);
    Pointer* find(int id);
    const Pointer* find(int id) const;
    static GameObject* raycastIn(const UiFrame& frame, Vec2 screen);
    static GameObject* handlerFor(GameObject* hit);
    template <class Fn>
    static void deliver(GameObject& target, Fn&& fn);

    UiSystem& ui_;
    Ref<GameObject> selected_;
    bool primaryPressed_ = false;
    std::vector<Pointer> pointers_;
    std::vector<Injected> injected_;
};

}  // namespace bp
