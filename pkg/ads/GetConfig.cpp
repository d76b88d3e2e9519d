/*
 * Subscribes to completed fetches, starts one, and on each completion searches the configuration
 * for this device's model on the main thread. A match closes the manager's ad gate.
 */
#include "pkg/ads/GetConfig.h"

#include "core/World.h"
#include "pkg/ads/AdSystem.h"
#include "pkg/ads/MyAdsManager.h"

namespace TarvoPkg {

void GetConfig::Start() {
    auto* p = world().service<AdPlatform>();
    if (!p || !p->remoteConfig) return;
    deviceModel = p->device ? p->device->deviceModel() : std::string();
    bp::Ref<GetConfig> self(this);
    bp::MainThreadQueue* q = &world().mainThread();
    p->remoteConfig->FetchCompleted.add(this, "SetValues", [self, q](bp::ads::FetchResponse) {
        q->post([self] {
            if (auto* c = self.get()) c->SetValues();
        });
    });
    // Set only after subscribing, so OnDestroy knows whether there is a handler to remove.
    registered_ = true;
    p->remoteConfig->FetchAsync({}, {});
}

void GetConfig::OnDestroy() {
    if (!registered_) return;
    if (auto* p = world().service<AdPlatform>(); p && p->remoteConfig)
        p->remoteConfig->FetchCompleted.removeOwner(this);
}

void GetConfig::SetValues() {
    auto* p = world().service<AdPlatform>();
    if (!p || !p->remoteConfig) return;
    const bp::ads::RemoteConfig& config = *p->remoteConfig;
    if (config.Keys().empty()) return;
    // Only indices below the key count are tried (the count is read again each time).
    for (size_t i = 0; i < config.Keys().size(); ++i) {
        // With 3 keys in total, Device0 to Device2 are tried and a Device7 entry is not seen. Gaps
        // in the numbering are skipped.
        const std::string key = "Device" + std::to_string(i);
        if (!config.HasKey(key)) continue;
        if (config.GetString(key, "") == deviceModel) {
            // The first match ends the search, even when no manager exists to take the call.
            if (auto* m = MyAdsManager::Instance.get()) m->CloseAdGate();
            return;
        }
    }
}

}  // namespace TarvoPkg
