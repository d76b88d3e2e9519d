// Reads the game's remote configuration and closes the ad gate when it lists this
// machine's model under a "Device<i>" key. The model is the machine's own identification
// (DeviceInfo). Fetch completions arrive on the network thread and are handled on the
// main thread; the gate never opens again during a run.
#pragma once

#include <string>

#include "core/Component.h"

namespace TarvoPkg {

class GetConfig : public bp::Component {
    BP_COMPONENT(GetConfig)
  public:
    struct userAttributes {};
    struct appAttributes {};

    void Start() override;
    void OnDestroy() override;
    // Every time a fetch completes, whatever its outcome.
    void SetValues();

    const std::string& model() const { return deviceModel; }

  private:
    std::string deviceModel;
    bool registered_ = false;
};

}  // namespace TarvoPkg
