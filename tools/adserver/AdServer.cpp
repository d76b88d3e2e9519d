/*
 * Answers an ad client's requests over HTTP and can be told through its settings to be slow, hang,
 * drop, leave ads unfilled or fail. The constructor registers the routes and start() opens the
 * port. An ad reply carries a creative whose image path leads back to the picture route, which
 * takes the format and campaign out of that same name. The handlers and the public accessors share
 * settings, counters and the request log under one mutex, so new settings apply to requests
 * handled after they are set.
 */
#include "AdServer.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "Creatives.h"

namespace adserver {

using bp::HttpServerRequest;
using bp::HttpServerResponse;
using nlohmann::json;

namespace {

// The buffer holds exactly '#', six digits and the terminating zero. The mask keeps the number to
// six digits: 0x1FF8000 becomes #FF8000.
std::string hexColour(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

HttpServerResponse statusOnly(int status) {
    HttpServerResponse r;
    r.status = status;
    return r;
}

// Shared by ad(), which answers an unknown name with 400, and picture(), which answers 404. A new
// format must be added here or both will refuse it.
bool knownFormat(const std::string& f) {
    return f == "banner" || f == "rect" || f == "interstitial" || f == "rewarded" || f == "video" ||
           f == "rewardedVideo";
}

}  // namespace

// The handlers capture this, so the object must stay at its address and outlive the running
// server.
AdServer::AdServer(Settings settings) : settings_(std::move(settings)) {
    server_.route("GET", "/v1/init", [this](const HttpServerRequest& r) {
        std::lock_guard lock(mutex_);
        ++counters_.inits;
        json reply{{"ok", true}};
        // The list of placements is sent only to the network named "alternate"; others get just
        // the ok flag.
        if (r.param("network") == "alternate") reply["placements"] = {"video", "rewardedVideo"};
        return HttpServerResponse{.body = reply.dump()};
    });
    server_.route("GET", "/v1/ad", [this](const HttpServerRequest& r) { return ad(r); });
    server_.route("GET", "/v1/creative/*", [this](const HttpServerRequest& r) { return picture(r); });
    server_.route("POST", "/v1/event", [this](const HttpServerRequest& r) { return event(r); });
    // One handler serves both GET and POST, so configFetches counts the two together.
    auto config = [this](const HttpServerRequest&) {
        std::lock_guard lock(mutex_);
        ++counters_.configFetches;
        HttpServerResponse res{.status = settings_.configStatus, .body = settings_.configBody};
        if (settings_.configHang) res.mode = HttpServerResponse::Mode::Hang;
        return res;
    };
    server_.route("GET", "/v1/config", config);
    server_.route("POST", "/v1/config", config);
    server_.route("GET", "/probe", [this](const HttpServerRequest&) {
        std::lock_guard lock(mutex_);
        ++counters_.probes;
        HttpServerResponse res{
            .status = settings_.probeStatus, .body = settings_.probeBody, .contentType = "text/html"};
        if (settings_.probeHang) res.mode = HttpServerResponse::Mode::Hang;
        return res;
    });
    server_.route("GET", "/v1/stats", [this](const HttpServerRequest&) {
        // counters() takes the lock itself and returns a copy, so this handler does not lock and
        // builds its JSON from one consistent set of numbers.
        Counters c = counters();
        json j{{"inits", c.inits},     {"adRequests", c.adRequests}, {"fills", c.fills},
               {"noFills", c.noFills}, {"probes", c.probes},         {"configFetches", c.configFetches},
               {"events", c.events}};
        return HttpServerResponse{.body = j.dump()};
    });
}

AdServer::~AdServer() {
    // Stops the server before the members its handlers use are destroyed.
    stop();
}

bool AdServer::start(std::string& why, int port, const std::string& host, const bp::HttpServer::Tls* tls) {
    host_ = host;
    return server_.start(host, port, tls, why);
}

void AdServer::stop() {
    server_.stop();
}

std::string AdServer::url() const {
    // The port is asked of the server and not remembered from start(), so this is meant to be
    // called once the server has started.
    return std::string(server_.tls() ? "https://" : "http://") + host_ + ":" + std::to_string(server_.port());
}

Settings AdServer::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void AdServer::setSettings(const Settings& s) {
    std::lock_guard lock(mutex_);
    settings_ = s;
}

Counters AdServer::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

std::vector<std::multimap<std::string, std::string>> AdServer::adRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

HttpServerResponse AdServer::ad(const HttpServerRequest& r) {
    std::lock_guard lock(mutex_);
    ++counters_.adRequests;
    // Keeps the first 1000 requests and ignores later ones, which bounds the memory; the counter
    // above goes on counting.
    if (requests_.size() < 1000) requests_.push_back(r.params);
    const std::string format = r.param("placement", r.param("format"));
    // Returns before served_ moves on, so a refused request is counted and logged but does not
    // shift the fill pattern.
    if (!knownFormat(format)) return {.status = 400, .body = R"({"error":"unknown format or placement"})"};
    HttpServerResponse res;
    res.delayMs = settings_.latencyMs;
    if (settings_.hangAds) res.mode = HttpServerResponse::Mode::Hang;
    // Comes after the hang check, so with both settings on the request is dropped. The reply is
    // still built and counted as usual in either case.
    if (settings_.dropAds) res.mode = HttpServerResponse::Mode::Drop;
    // Exact fill rate: the n-th request fills when floor(n * rate) moves on.
    const long n = served_++;
    const double rate = std::clamp(settings_.fillRate, 0.0, 1.0);
    // At a rate of 0.25, requests 0 to 2 stay below 1 and request 3 reaches it, so one in four
    // fills. A rate of 1 fills each request and 0 fills none. served_ is not reset by new
    // settings.
    const bool fill = std::floor((n + 1) * rate) > std::floor(n * rate);
    if (!fill) {
        ++counters_.noFills;
        res.body = R"({"fill":false})";
        return res;
    }
    ++counters_.fills;
    const auto& all = campaigns();
    // The campaigns take turns. fills has just been raised, so the 1 is taken off to start at the
    // first; with three campaigns, fills 1 to 4 pick 0, 1, 2 and 0. The list must not be empty.
    const Campaign& c = all[size_t(counters_.fills - 1) % all.size()];
    const bool fullScreen = format != "banner" && format != "rect";
    const bool video = isVideoFormat(format);
    json creative{{"id", format + "-" + c.id},
                  {"format", format},
                  {"headline", c.headline},
                  {"body", c.body},
                  {"cta", c.cta},
                  {"image", "/v1/creative/" + format + "-" + c.id + ".png"},
                  {"background", hexColour(c.sky)},
                  {"accent", hexColour(c.accent)}};
    if (fullScreen) creative["closeDelay"] = settings_.closeDelay;
    if (video) {
        creative["duration"] = settings_.videoSeconds;
        const VideoMotion m = videoMotion();
        creative["motion"] = {{"scene", m.scene}, {"sprite", m.sprite}, {"from", m.from}, {"to", m.to}};
    }
    res.body = json{{"fill", true}, {"creative", creative}}.dump();
    return res;
}

HttpServerResponse AdServer::picture(const HttpServerRequest& r) {
    HttpServerResponse res;
    res.contentType = "image/png";
    {
        std::lock_guard lock(mutex_);
        ++counters_.pictures;
        res.delayMs = settings_.latencyMs;
        // This reply is a fresh response, so the latency set above does not apply to it.
        if (settings_.brokenPictures)
            return {.status = 500, .body = "broken on purpose", .contentType = "text/plain"};
    }
    // "/v1/creative/<format>-<campaign>.png"
    std::string name = r.path.substr(std::string("/v1/creative/").size());
    // The length check comes first, so the substr below it cannot start before the name does; it
    // also demands at least one character ahead of ".png".
    if (name.size() < 5 || name.substr(name.size() - 4) != ".png") return statusOnly(404);
    name.resize(name.size() - 4);
    // Splits at the last dash, so a campaign id must not contain one: "banner-a-b" would give the
    // format "banner-a" and end in a 404.
    const auto dash = name.rfind('-');
    if (dash == std::string::npos) return statusOnly(404);
    const std::string format = name.substr(0, dash), campaign = name.substr(dash + 1);
    if (!knownFormat(format)) return statusOnly(404);
    for (const Campaign& c : campaigns()) {
        if (c.id != campaign) continue;
        // Painted once per process, outside the server's lock, so a picture never holds
        // up the other requests (and servers started one after another share them).
        static std::mutex cacheMutex;
        // Only a known format with an existing campaign gets this far, so the cache cannot grow
        // with made-up names.
        static std::map<std::string, std::string> cache;
        {
            std::lock_guard lock(cacheMutex);
            if (auto it = cache.find(name); it != cache.end()) {
                res.body = it->second;
                return res;
            }
        }
        res.body = creativePng(format, c);
        // Two requests may paint the same picture at once, as the lock is not held meanwhile.
        // emplace keeps the first one stored and each request returns its own.
        std::lock_guard lock(cacheMutex);
        cache.emplace(name, res.body);
        return res;
    }
    return statusOnly(404);
}

HttpServerResponse AdServer::event(const HttpServerRequest& r) {
    // With exceptions turned off, bad JSON gives a discarded value that is not an object, so the
    // first check below catches it before any member is read.
    auto doc = json::parse(r.body, nullptr, false);
    if (!doc.is_object() || !doc.contains("event") || !doc["event"].is_string())
        return {.status = 400, .body = R"({"error":"expected {\"id\":..,\"event\":..}"})"};
    const std::string ev = doc["event"].get<std::string>();
    // Accepting only these four names also keeps the events map, and so the stats reply, to at
    // most four entries.
    if (ev != "impression" && ev != "click" && ev != "complete" && ev != "skip")
        return {.status = 400, .body = R"({"error":"unknown event"})"};
    std::lock_guard lock(mutex_);
    ++counters_.events[ev];
    return statusOnly(204);
}

}  // namespace adserver
