// The ears of the scene: spatial sources are heard from this object's position and
// facing. When several listeners are enabled the most recently enabled one hears.
#pragma once

#include "core/Component.h"

namespace bp {

class AudioListener : public Component {
    BP_COMPONENT(AudioListener)

  public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace bp
