/*
 * Keeps boolean parameters in a list searched by name and passes real changes on to the receivers
 * on the same object. SetBool stores the value, counts the change and only then notifies, so a
 * receiver that calls GetBool already reads the new value. The queries change nothing.
 */
#include "core/Animator.h"

#include "core/GameObject.h"

namespace bp {

bool Animator::GetBool(std::string_view name) const {
    for (auto& [n, v] : params_)
        if (n == name) return v;
    return false;
}

bool Animator::hasParameter(std::string_view name) const {
    for (auto& p : params_)
        if (p.first == name) return true;
    return false;
}

void Animator::SetBool(std::string_view name, bool value) {
    bool found = false;
    for (auto& [n, v] : params_) {
        if (n != name) continue;
        found = true;
        if (v == value) return;
        v = value;
        break;
    }
    if (!found) {
        params_.emplace_back(std::string(name), value);
        if (!value) return;  // a new parameter reads false already
    }
    ++changes_;
    // Receivers may add or remove components: walk a snapshot of handles.
    std::vector<Ref<Component>> receivers;
    for (auto& c : gameObject().components())
        if (dynamic_cast<AnimatorReceiver*>(c.get())) receivers.emplace_back(c.get());
    // Receivers run arbitrary code, so self is tested before each call; once this animator is
    // gone, the remaining receivers are skipped.
    Ref<Animator> self(this);
    for (auto& r : receivers) {
        Component* c = r.get();
        if (!c || !self) continue;
        dynamic_cast<AnimatorReceiver*>(c)->OnAnimatorBool(*this, name, value);
    }
}

}  // namespace bp
