// Runs the connectivity probe once when created (on the network thread; the answer
// comes back through the main-thread queue, and until it does the device counts as not
// reachable) and holds a scene-configured list of device names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Routine.h"

namespace TarvoPkg {

class DeviceManager : public bp::Component {
    BP_COMPONENT(DeviceManager)
  public:
    static constexpr size_t kProbeLength = 10;
    std::vector<std::string> deviceList;

    void Awake() override;
    bool OpenGoogle();
    void GetHtmlFromUri(const std::string& resource, std::function<void(std::string)> done);
    bp::Routine StopInternetCheckProcess();

    bool internetAvailable() const { return isInternetAvailable; }
    bool probeAnswered() const { return answered_; }
    // Whether this machine's name is absent from deviceList (read by nothing else).
    bool deviceNotListed() const { return notListed_; }

  private:
    bool isInternetAvailable = false;
    bool answered_ = false;
    bool notListed_ = true;
};

}  // namespace TarvoPkg
