/*
 * Animates size, position and alpha in a loop on unscaled time, each computed from values captured
 * once, so pulses never add up.
 */
#include "game/levels/HintPulse.h"

#include <cmath>

#include "core/GameObject.h"
#include "core/World.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace bp {

void HintPulse::capture() {
    // A second capture would take an already grown ring as the base size.
    if (captured_) return;
    if (auto* rt = gameObject().getComponent<RectTransform>()) {
        baseSize_ = rt->sizeDelta;
        basePos_ = rt->anchoredPosition;
    }
    if (auto* img = gameObject().getComponent<Image>()) baseAlpha_ = img->color.a;
    captured_ = true;
}

void HintPulse::Start() {
    capture();
}

void HintPulse::OnEnable() {
    t_ = 0.f;
}

void HintPulse::Update() {
    capture();
    t_ += world().time().unscaledDeltaTime;
    // With the default period and grow, t_ = 1.65 gives phase 0.5: size times 1.175, full bob,
    // half the base alpha.
    const float phase = std::fmod(t_, period) / period;  // 0..1
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    rt->sizeDelta = baseSize_ * (1.f + grow * phase);
    const float lift = 0.5f - 0.5f * std::cos(phase * 6.2831853f);  // 0 -> 1 -> 0
    rt->anchoredPosition = basePos_ + bob * lift;
    if (fade)
        if (auto* img = gameObject().getComponent<Image>()) img->color.a = baseAlpha_ * (1.f - phase);
}

}  // namespace bp
