/*
 * Moves the menu's decoration by unscaled frame time, while the delayed reveal counts Update calls
 * instead. The sweep and the dots each restart their clock in OnEnable.
 */
#include "game/frontend/MenuEffects.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/World.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

void DisplayTurn::Update() {
    float dt = world().time().unscaledDeltaTime;
    transform().rotateAround(transform().position(), {0.f, 1.f, 0.f}, degreesPerSecond * dt);
}

void PanelSweep::OnEnable() {
    t_ = 0.f;
    place();
}

void PanelSweep::Update() {
    if (t_ >= 1.f) return;
    // The floor keeps a zero duration from dividing by zero.
    t_ = std::min(1.f, t_ + world().time().unscaledDeltaTime / std::max(seconds, 0.01f));
    place();
}

void PanelSweep::remapRefs(const bp::CloneMap& map) {
    map.apply(band);
}

void PanelSweep::place() {
    bp::RectTransform* rt = band.get();
    if (!rt) return;
    // Eased so the band rushes through the middle; from one edge past the other.
    float e = t_ * t_ * (3.f - 2.f * t_);
    // Runs from -0.4 to 1.4, so the quarter-wide band starts at -0.65 to -0.4 and ends at 1.15 to
    // 1.4, off screen both times.
    float a = -0.4f + 1.8f * e;
    if (horizontal)
        rt->setAnchors({a - 0.25f, 0.f}, {a, 1.f});
    else
        rt->setAnchors({0.f, 1.f - a}, {1.f, 1.25f - a});
    rt->sizeDelta = {0.f, 0.f};
    rt->anchoredPosition = {0.f, 0.f};
}

void LoadingDots::Update() {
    t_ += world().time().unscaledDeltaTime;
    // At 0.6 seconds 2.4 truncates to 2, giving two dots; the remainder wraps four back to none.
    if (bp::Text* l = label.get()) l->text = caption + std::string(static_cast<size_t>(t_ * 4.f) % 4, '.');
}

void LoadingDots::remapRefs(const bp::CloneMap& map) {
    map.apply(label);
}

void RevealAfterFrames::Update() {
    // With frames = 1 the first Update returns and the second reveals.
    if (++seen_ <= frames) return;
    for (auto& t : targets)
        if (bp::GameObject* o = t.get()) o->setActive(true);
    setEnabled(false);
}

void RevealAfterFrames::remapRefs(const bp::CloneMap& map) {
    for (auto& t : targets) map.apply(t);
}
