// A fake ad server for the scripted network: the same replies as tools/adserver, made
// in the test, with a fill switch per format.
#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "net/HttpClient.h"

namespace bp::test {

struct FakeAdServer {
    std::set<std::string> noFill;  // formats answered with no ad
    std::string config = "{}";     // the remote configuration document
    int probeStatus = 200;
    std::string probeBody = "<html>";

    // "banner", "rect", ... for an ad request; "" for anything else.
    static std::string formatOf(const std::string& url) {
        if (url.find("/v1/ad?") == std::string::npos) return {};
        for (const char* key : {"placement=", "format="}) {
            auto p = url.find(key);
            if (p != std::string::npos) {
                auto b = p + std::string(key).size();
                return url.substr(b, url.find('&', b) - b);
            }
        }
        return "?";
    }

    HttpResponse answer(const HttpRequest& r) {
        HttpResponse res;
        res.ok = true;
        res.status = 200;
        if (r.url.find("/v1/init") != std::string::npos) {
            res.body = R"({"ok":true,"placements":["video","rewardedVideo"]})";
        } else if (auto f = formatOf(r.url); !f.empty()) {
            if (noFill.count(f)) {
                res.body = R"({"fill":false})";
            } else {
                res.body = nlohmann::json{
                    {"fill", true},
                    {"creative",
                     {{"id", f + "-" + std::to_string(++served)},
                      {"format", f},
                      {"headline", "Modern mode"},
                      {"closeDelay", 1},
                      {"duration",
                       2}}}}.dump();
            }
        } else if (r.url.find("/v1/config") != std::string::npos) {
            res.body = config;
        } else if (r.url.find("/probe") != std::string::npos) {
            res.status = probeStatus;
            res.body = probeBody;
        } else {
            res.status = 204;
        }
        return res;
    }
    int served = 0;
};

}  // namespace bp::test
