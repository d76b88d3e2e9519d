// Moving between buttons without a pointer: arrow keys, the d-pad or the left stick move
// the focus to the nearest widget in that direction, Return, Space or the pad's A
// button presses the focused button, left and right move a focused slider. Only
// widgets a tap at their centre would reach are candidates, so the buttons of a panel
// covered by another are skipped. The focused widget is the event system's selection
// and is drawn a little larger while the focus was moved by keys.
//
// Put one on any object of a menu scene; it reads world.service<Input>() and
// world.service<UiSystem>().
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Math.h"

namespace bp {

class UiSystem;

class UiNavigator : public Component {
    BP_COMPONENT(UiNavigator)
  public:
    float sliderStep = 0.05f;     // of the slider's range per key press
    float stickThreshold = 0.5f;  // stick travel that counts as one step

    void Update() override;

    struct Candidate {
        GameObject* object;
        Vec2 center;
    };
    // The candidate best placed from `from` along `dir` (unit): ahead of it within a
    // 60-degree cone on each side, nearest after weighing the sideways offset twice;
    // null when none lies that way.
    static const Candidate* pick(const std::vector<Candidate>& candidates, Vec2 from, Vec2 dir);
    // The interactable buttons and sliders a tap at their centre reaches, in draw order.
    static std::vector<Candidate> candidates(UiSystem& ui);

  private:
    void move(UiSystem& ui, Vec2 dir);
    bool stickHeld_ = false;
};

}  // namespace bp
