/*
 * Builds the ad services from the settings and offers them to the World's components as one
 * AdPlatform, whose raw pointers refer to members of AdSystem. Both network links share one HTTP
 * client, one stage and the World's main thread. Teardown goes the other way: the platform is
 * withdrawn, the client's users are shut down, and then the client is destroyed.
 */
#include "pkg/ads/AdSystem.h"

#include "core/World.h"

namespace TarvoPkg {

namespace {

bool onThisMachine(const std::string& url) {
    for (const char* p : {"http://127.", "https://127.", "http://localhost", "https://localhost",
                          "http://[::1]", "https://[::1]"}) {
        // A search backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (url.rfind(p, 0) == 0) return true;
    }
    return false;
}

}  // namespace

AdSystem::AdSystem(bp::World& world, AdSettings settings, AdSystemParts parts)
    : world_(world),
      http_(parts.http ? std::move(parts.http) : bp::createCurlHttpClient()),
      reachability_(std::move(parts.reachability)),
      device_(parts.device ? std::move(parts.device) : std::make_unique<bp::SystemDeviceInfo>()) {
    if (!reachability_) {
        // A server on this machine is reachable over loopback even with no network.
        const bool local = !settings.adServer.empty() && onThisMachine(settings.adServer);
        reachability_ = std::make_unique<bp::SystemReachability>(local);
    }
    auto endpoint = [&](const std::string& url) {
        return bp::ads::AdEndpoint{url, settings.caFile, settings.connectTimeoutMs, settings.totalTimeoutMs};
    };
    primaryLink_ = std::make_shared<bp::ads::AdServerLink>(http_.get(), &stage_, &world.mainThread(),
                                                           endpoint(settings.adServer));
    videoLink_ = std::make_shared<bp::ads::AdServerLink>(
        http_.get(), &stage_, &world.mainThread(),
        endpoint(settings.alternateAdServer.empty() ? settings.adServer : settings.alternateAdServer));
    platform_.primary = std::make_shared<bp::ads::PrimaryAdNetwork>(primaryLink_);
    platform_.video = std::make_shared<bp::ads::VideoAdNetwork>(videoLink_);
    platform_.remoteConfig = std::make_shared<bp::ads::RemoteConfig>(
        http_.get(), bp::ads::RemoteConfigSettings{settings.remoteConfig, settings.caFile,
                                                   settings.connectTimeoutMs, settings.totalTimeoutMs});
    platform_.stage = &stage_;
    platform_.reachability = reachability_.get();
    platform_.device = device_.get();
    platform_.http = http_.get();
    // The settings are moved away here, so the endpoints and the remote configuration must already
    // have been built from them.
    platform_.settings = std::move(settings);
    // Published last, so a component that finds the platform finds its fields filled in.
    world.provide<AdPlatform>(&platform_);
}

AdSystem::~AdSystem() {
    // Components may outlive us (the World goes later): they find no platform, and the ad
    // objects they hold find their links cut.
    world_.provide<AdPlatform>(nullptr);
    // The links and the remote configuration were given the raw client pointer, so they are shut
    // down before the client goes.
    primaryLink_->shutdown();
    videoLink_->shutdown();
    platform_.remoteConfig->shutdown();
    http_.reset();  // joins the network thread; pending completions are dropped
}

}  // namespace TarvoPkg
