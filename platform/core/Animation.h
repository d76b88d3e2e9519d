// A timed clip on a scene object: it plays for `length` game seconds from when the
// object is switched on, reports how far it is (for whatever draws it), and when it
// reaches the end runs its end events, each an operation called by name on a
// component (the animation-end hook: "when the fill has run, open the next screen").
// A clip held by a time scale of 0 holds its events too. Switching the object off and
// on again plays it from the start.
#pragma once

#include <string>
#include <vector>

#include "core/Component.h"

namespace bp {

struct AnimationEvent {
    Ref<Component> target;
    std::string op;  // an operation of the target (BP_OPS), called without argument
};

class Animation : public Component {
    BP_COMPONENT(Animation)
  public:
    float length = 1.f;  // game seconds, > 0
    bool playOnEnable = true;
    std::vector<AnimationEvent> endEvents;

    void OnEnable() override;
    void Update() override;
    void remapRefs(const CloneMap& map) override;

    void Play();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    // 0 at the start, 1 at the end.
    float normalizedTime() const;

  private:
    bool playing_ = false;
    float time_ = 0.f;
};

}  // namespace bp
