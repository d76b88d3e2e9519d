/*
 * Starts one connectivity probe on creation and compares the device's name with the configured
 * list. The probe's answer arrives in a later callback that sets both flags.
 */
#include "pkg/ads/DeviceManager.h"

#include <algorithm>

#include "core/World.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/ConnectivityProbe.h"

namespace TarvoPkg {

void DeviceManager::Awake() {
    StartCoroutine(StopInternetCheckProcess());
    OpenGoogle();
    auto* p = world().service<AdPlatform>();
    const std::string name = p && p->device ? p->device->deviceName() : std::string();
    // An empty list also gives true, since no entry matches.
    notListed_ =
        std::none_of(deviceList.begin(), deviceList.end(), [&](const std::string& d) { return d == name; });
}

bool DeviceManager::OpenGoogle() {
    auto* p = world().service<AdPlatform>();
    bp::Ref<DeviceManager> self(this);
    GetHtmlFromUri(p ? p->settings.probePage : "", [self](std::string text) {
        // The handle is checked because the component may be gone when the answer comes.
        if (auto* d = self.get()) {
            d->isInternetAvailable = !text.empty();
            d->answered_ = true;
        }
    });
    // This is the value from before the new answer, so the first call normally returns false.
    return isInternetAvailable;
}

void DeviceManager::GetHtmlFromUri(const std::string& resource, std::function<void(std::string)> done) {
    probePage(world().service<AdPlatform>(), resource, kProbeLength, world().mainThread(), std::move(done));
}

bp::Routine DeviceManager::StopInternetCheckProcess() {
    co_await bp::WaitForSecondsRealtime{3.f};
}

}  // namespace TarvoPkg
