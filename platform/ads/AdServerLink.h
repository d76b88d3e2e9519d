// What both ad networks share: the way to their server (HTTP on the network thread),
// the stage they present on and the main-loop queue. Ad objects keep the link alive;
// shutdown() cuts it before the HTTP client goes, after which every call is a no-op.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdProtocol.h"
#include "ads/AdStage.h"
#include "core/MainThreadQueue.h"
#include "net/HttpClient.h"

namespace bp::ads {

class AdServerLink : public std::enable_shared_from_this<AdServerLink> {
  public:
    AdServerLink(HttpClient* http, AdStage* stage, MainThreadQueue* mainLoop, AdEndpoint endpoint)
        : http_(http), stage_(stage), mainLoop_(mainLoop), endpoint_(std::move(endpoint)) {}

    using Params = std::vector<std::pair<std::string, std::string>>;
    using AdDone = std::function<void(std::optional<Creative>, const std::string& error)>;
    // GET /v1/ad with `params`, then the creative's picture. `done` runs on the network
    // thread (at once on the caller's thread when no server is configured).
    void fetchAd(const Params& params, AdDone done);
    // GET a path on the server; `done` as for fetchAd.
    void get(const std::string& pathAndQuery, size_t maxBytes, HttpClient::Callback done);
    // Fire and forget: impression, click, complete, skip.
    void report(const std::string& creativeId, const char* event);

    // Where the SDK raises its events.
    void onNetworkThread(std::function<void()> fn);
    void onMainThread(std::function<void()> fn);
    AdStage* stage() const { return stage_; }
    bool configured() const { return !endpoint_.serverUrl.empty(); }
    const AdEndpoint& endpoint() const { return endpoint_; }

    void shutdown();

  private:
    HttpRequest request(std::string url) const;
    void send(HttpRequest req, HttpClient::Callback done);
    mutable std::mutex mutex_;
    HttpClient* http_;
    AdStage* stage_;
    MainThreadQueue* mainLoop_;
    const AdEndpoint endpoint_;
};

}  // namespace bp::ads
