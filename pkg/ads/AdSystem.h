// The ad layer's outside services for one World: the HTTP client with its network
// thread, the two ad networks, the remote configuration, reachability, the device and
// the stage the game draws ads from. The components reach them through
// world.service<AdPlatform>(). AdSystem is made after the World and destroyed before it:
// its destructor stops the network thread first, so nothing posts to a dead World.
//
//   TarvoPkg::AdSystem ads(world, settings);   // settings: AdSettings, no server = no ads
#pragma once

#include <memory>

#include "ads/AdStage.h"
#include "ads/PrimaryAdNetwork.h"
#include "ads/RemoteConfig.h"
#include "ads/VideoAdNetwork.h"
#include "device/DeviceInfo.h"
#include "net/HttpClient.h"
#include "net/Reachability.h"
#include "pkg/ads/AdSettings.h"

namespace bp {
class World;
}

namespace TarvoPkg {

struct AdPlatform {
    std::shared_ptr<bp::ads::PrimaryAdNetwork> primary;
    std::shared_ptr<bp::ads::VideoAdNetwork> video;
    std::shared_ptr<bp::ads::RemoteConfig> remoteConfig;
    bp::ads::AdStage* stage = nullptr;
    bp::NetworkReachability* reachability = nullptr;
    bp::DeviceInfo* device = nullptr;
    bp::HttpClient* http = nullptr;  // the connectivity probe
    AdSettings settings;
};

// Replaceable parts (tests use fixed reachability and device answers).
struct AdSystemParts {
    std::unique_ptr<bp::HttpClient> http;
    std::unique_ptr<bp::NetworkReachability> reachability;
    std::unique_ptr<bp::DeviceInfo> device;
};

class AdSystem {
  public:
    AdSystem(bp::World& world, AdSettings settings, AdSystemParts parts = {});
    ~AdSystem();
    AdSystem(const AdSystem&) = delete;
    AdSystem& operator=(const AdSystem&) = delete;

    AdPlatform& platform() { return platform_; }
    bp::ads::AdStage& stage() { return stage_; }

  private:
    bp::World& world_;
    std::unique_ptr<bp::HttpClient> http_;
    std::unique_ptr<bp::NetworkReachability> reachability_;
    std::unique_ptr<bp::DeviceInfo> device_;
    bp::ads::AdStage stage_;
    std::shared_ptr<bp::ads::AdServerLink> primaryLink_, videoLink_;
    AdPlatform platform_;
};

}  // namespace TarvoPkg
