// Boolean animation parameters on a scene object. Setting one to a new value tells
// every component on the same object that implements AnimatorReceiver, so the object's
// own behaviour (a barrier swinging open, a brake-light change) can follow it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Component.h"

namespace bp {

class Animator;

// Implemented by components that react to their object's animator.
class AnimatorReceiver {
  public:
    virtual ~AnimatorReceiver() = default;
    virtual void OnAnimatorBool(Animator& animator, std::string_view name, bool value) = 0;
};

class Animator : public Component {
    BP_COMPONENT(Animator)

  public:
    // Unknown names read false; setting one creates it.
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool hasParameter(std::string_view name) const;
    // Changes so far (a value set to what it already was is not a change).
    long changeCount() const { return changes_; }
    const std::vector<std::pair<std::string, bool>>& parameters() const { return params_; }

  private:
    std::vector<std::pair<std::string, bool>> params_;
    long changes_ = 0;
};

}  // namespace bp
