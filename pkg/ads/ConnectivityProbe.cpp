/*
 * Sends one HTTP request for the probe page and delivers its text to `done` through a task on the
 * main-thread queue, whether or not a request could be made.
 */
#include "pkg/ads/ConnectivityProbe.h"

#include "core/MainThreadQueue.h"
#include "pkg/ads/AdSystem.h"

namespace TarvoPkg {

void probePage(AdPlatform* platform, const std::string& url, size_t length, bp::MainThreadQueue& mainThread,
               std::function<void(std::string)> done) {
    // With no platform, client or page, the caller still gets its one answer, the empty text.
    if (!platform || !platform->http || url.empty()) {
        mainThread.post([done = std::move(done)] { done({}); });
        return;
    }
    bp::HttpRequest req;
    req.url = url;
    req.caFile = platform->settings.caFile;
    req.connectTimeoutMs = platform->settings.connectTimeoutMs;
    req.totalTimeoutMs = platform->settings.totalTimeoutMs;
    req.maxBodyBytes = length;
    req.stopAtLimit = true;
    platform->http->send(std::move(req),
                         [q = &mainThread, length, done = std::move(done)](bp::HttpResponse r) {
                             // The queue is held by address, so it must outlive the request.
                             q->post([text = bp::probeText(r, length), done] { done(text); });
                         });
}

}  // namespace TarvoPkg
