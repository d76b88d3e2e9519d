// The reference ad server for both ad networks (the protocol is in docs/ads.md). It
// serves house-ad creatives, the remote configuration and the connectivity probe page,
// with settings for fill rate and latency and switches that make it misbehave (hang,
// drop connections, broken pictures) so the game's clients can be tested against it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/HttpServer.h"

namespace adserver {

struct Settings {
    double fillRate = 1.0;  // share of ad requests that get an ad, 0..1 (exact over any run)
    int latencyMs = 0;      // every ad and picture answer waits this long
    bool hangAds = false;   // ad requests are never answered
    bool dropAds = false;   // ad requests get headers and then a closed connection
    bool brokenPictures = false;
    float closeDelay = 3.f;     // seconds before a full-screen ad can be closed
    float videoSeconds = 15.f;  // length of the rewarded card's countdown
    // The probe page.
    int probeStatus = 200;
    std::string probeBody = "<!doctype html><title>ok</title>";
    bool probeHang = false;
    // The remote configuration document, served as it stands.
    std::string configBody = "{}";
    int configStatus = 200;
    bool configHang = false;
};

struct Counters {
    int inits = 0, adRequests = 0, fills = 0, noFills = 0, pictures = 0, probes = 0, configFetches = 0;
    std::map<std::string, int> events;  // impression, click, complete, skip
};

class AdServer {
  public:
    explicit AdServer(Settings settings = {});
    ~AdServer();

    // Loopback by default. Port 0 picks a free one.
    bool start(std::string& why, int port = 0, const std::string& host = "127.0.0.1",
               const bp::HttpServer::Tls* tls = nullptr);
    void stop();
    int port() const { return server_.port(); }
    // "http://127.0.0.1:PORT" (https with TLS).
    std::string url() const;

    Settings settings() const;
    void setSettings(const Settings& s);
    Counters counters() const;
    // The query parameters of every ad request, oldest first.
    std::vector<std::multimap<std::string, std::string>> adRequests() const;

  private:
    bp::HttpServerResponse ad(const bp::HttpServerRequest& r);
    bp::HttpServerResponse picture(const bp::HttpServerRequest& r);
    bp::HttpServerResponse event(const bp::HttpServerRequest& r);

    mutable std::mutex mutex_;
    Settings settings_;
    Counters counters_;
    std::vector<std::multimap<std::string, std::string>> requests_;
    long served_ = 0;  // drives the fill rate and the campaign rotation
    std::string host_;
    bp::HttpServer server_;
};

}  // namespace adserver
