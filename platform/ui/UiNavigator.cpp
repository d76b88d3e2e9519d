/*
 * Turns key, d-pad and stick input into at most one action per frame: nudging the focused slider,
 * moving the focus, or pressing the focused button. Update reads the input and chooses the action;
 * a move gathers the reachable widgets afresh, and pick scores them by geometry alone. The focus
 * itself lives in the event system, shared with pointer input, so the only state carried between
 * frames here is whether the stick was already pushed out.
 */
#include "ui/UiNavigator.h"

#include <cmath>

#include "core/World.h"
#include "input/Input.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/UiSystem.h"

namespace bp {

std::vector<UiNavigator::Candidate> UiNavigator::candidates(UiSystem& ui) {
    std::vector<Candidate> out;
    EventSystem& events = ui.events();
    for (const UiWidgetInfo& w : ui.widgets()) {
        if (!w.interactable) continue;
        // The hit test must return the widget itself, so one whose centre is covered is left out
        // even if its edges show.
        GameObject* hit = events.pressTargetAt(w.center);
        if (hit != w.object) continue;
        out.push_back({w.object, w.center});
    }
    return out;
}

// Splits each offset into distance along dir and distance across it; the lowest ahead + 2 * side
// wins, the first on a tie. Going right from (0, 0), a widget at (100, 0) scores 100 and beats one
// at (60, 30), which scores 120. The result points into the given vector and dies with it.
const UiNavigator::Candidate* UiNavigator::pick(const std::vector<Candidate>& candidates, Vec2 from,
                                                Vec2 dir) {
    const Candidate* best = nullptr;
    float bestScore = 0.f;
    for (const Candidate& c : candidates) {
        Vec2 d = c.center - from;
        float ahead = d.x * dir.x + d.y * dir.y;
        // Also drops the focused widget itself, whose offset is zero.
        if (ahead <= 1.f) continue;
        float side = std::abs(d.x * dir.y - d.y * dir.x);
        if (side > ahead * 1.7320508f) continue;  // outside 60 degrees either side
        float score = ahead + 2.f * side;
        if (!best || score < bestScore) best = &c, bestScore = score;
    }
    return best;
}

void UiNavigator::move(UiSystem& ui, Vec2 dir) {
    EventSystem& events = ui.events();
    std::vector<Candidate> list = candidates(ui);
    if (list.empty()) return;
    GameObject* current = events.selected();
    const Candidate* from = nullptr;
    for (const Candidate& c : list)
        if (c.object == current) from = &c;
    const Candidate* next = nullptr;
    if (!from) {
        // No focus yet (or it went with its panel): start on the topmost-left-most
        // widget, reading order.
        for (const Candidate& c : list)
            if (!next || c.center.y > next->center.y + 1.f ||
                (std::abs(c.center.y - next->center.y) <= 1.f && c.center.x < next->center.x))
                next = &c;
    } else {
        next = pick(list, from->center, dir);
    }
    // With nothing in that direction the focus stays where it is.
    if (next) {
        events.setSelected(next->object);
        events.focusVisible = true;
    }
}

void UiNavigator::Update() {
    const Input* input = world().service<Input>();
    UiSystem* ui = world().service<UiSystem>();
    if (!input || !ui) return;
    EventSystem& events = ui->events();
    const GamepadState& pad = input->gamepad();

    Vec2 stick = pad.leftStick;
    Vec2 stickDir(0.f);
    // A push counts once: the stick must fall below the threshold before it can step again. The
    // held flag is updated ahead of the early returns below, so no frame misses a release.
    const bool stickOut = glm::length(stick) >= stickThreshold;
    if (stickOut && !stickHeld_)
        stickDir = std::abs(stick.x) > std::abs(stick.y) ? Vec2(stick.x > 0 ? 1.f : -1.f, 0.f)
                                                         : Vec2(0.f, stick.y > 0 ? 1.f : -1.f);
    stickHeld_ = stickOut;

    Vec2 dir(0.f);
    // Later tests overwrite earlier ones, so a sideways press beats a vertical one in the same
    // frame, and the stick is used only when no key or d-pad button was pressed.
    if (input->keyDown(Key::Up) || pad.buttonDown(GamepadButton::DpadUp)) dir = {0.f, 1.f};
    if (input->keyDown(Key::Down) || pad.buttonDown(GamepadButton::DpadDown)) dir = {0.f, -1.f};
    if (input->keyDown(Key::Left) || pad.buttonDown(GamepadButton::DpadLeft)) dir = {-1.f, 0.f};
    if (input->keyDown(Key::Right) || pad.buttonDown(GamepadButton::DpadRight)) dir = {1.f, 0.f};
    if (dir == Vec2(0.f)) dir = stickDir;

    GameObject* focused = events.selected();
    // A dead or hidden focus is no focus.
    if (focused && !focused->activeInHierarchy()) focused = nullptr;
    // A slider takes left and right only while its focus is visible; otherwise those keys move the
    // focus. Up and down always leave it. With a range of 0 to 10, one step is 0.5.
    Slider* slider = focused && events.focusVisible ? focused->getComponent<Slider>() : nullptr;
    if (slider && dir.y == 0.f && dir.x != 0.f) {
        slider->setValue(slider->value() + dir.x * sliderStep * (slider->maxValue - slider->minValue));
        return;
    }
    if (dir != Vec2(0.f)) {
        move(*ui, dir);
        return;
    }
    const bool press =
        input->keyDown(Key::Enter) || input->keyDown(Key::Space) || pad.buttonDown(GamepadButton::A);
    if (!press) return;
    if (!focused) {
        // The first press shows where the focus is; the next one acts.
        move(*ui, {0.f, -1.f});
        return;
    }
    if (Button* b = focused->getComponent<Button>(); b && b->IsInteractable() && b->isActiveAndEnabled())
        b->click();
}

}  // namespace bp
