/*
 * Carries ad requests to the configured server and passes work between the network and main
 * threads. fetchAd chains two requests, the reply and then its picture, and hands over a creative
 * only when both have passed their checks. mutex_ guards the pointers that shutdown clears, so
 * later calls take a fallback instead of using them.
 */
#include "ads/AdServerLink.h"

namespace bp::ads {

HttpRequest AdServerLink::request(std::string url) const {
    HttpRequest r;
    r.url = std::move(url);
    r.caFile = endpoint_.caFile;
    r.connectTimeoutMs = endpoint_.connectTimeoutMs;
    r.totalTimeoutMs = endpoint_.totalTimeoutMs;
    return r;
}

void AdServerLink::send(HttpRequest req, HttpClient::Callback done) {
    std::unique_lock lock(mutex_);
    if (!http_ || !configured()) {
        // Unlocked before the callback, which may itself call into this link.
        lock.unlock();
        HttpResponse r;
        r.error = configured() ? "the ad layer is shut down" : "no ad server is configured";
        done(std::move(r));
        return;
    }
    // Sent under the lock, so shutdown cannot clear http_ between the test and this call.
    http_->send(std::move(req), std::move(done));
}

void AdServerLink::get(const std::string& pathAndQuery, size_t maxBytes, HttpClient::Callback done) {
    HttpRequest r = request(endpoint_.serverUrl + pathAndQuery);
    r.maxBodyBytes = maxBytes;
    send(std::move(r), std::move(done));
}

// Each path ends in one call of `done`, with a creative and an empty error or with nullopt and a
// reason. The captured `self` keeps the link alive until the reply, so the link must be owned by a
// shared_ptr.
void AdServerLink::fetchAd(const Params& params, AdDone done) {
    get("/v1/ad?" + encodeQuery(params), kMaxAdReplyBytes,
        [self = shared_from_this(), done](HttpResponse res) {
            if (!res.ok) return done(std::nullopt, res.error);
            if (res.status == 204) return done(std::nullopt, "no fill");
            if (res.status != 200) return done(std::nullopt, "HTTP status " + std::to_string(res.status));
            std::string error;
            auto reply = parseAdReply(res.body, error);
            if (!reply) return done(std::nullopt, "bad reply: " + error);
            if (!reply->fill) return done(std::nullopt, "no fill");
            Creative c = std::move(reply->creative);
            std::string url;
            if (c.imageUrl.empty()) return done(std::move(c), {});
            if (!joinServerPath(self->endpoint_.serverUrl, c.imageUrl, url))
                return done(std::nullopt, "bad reply: /creative/image is not a path on the ad server");
            HttpRequest img = self->request(url);
            img.maxBodyBytes = kMaxCreativeImageBytes;
            // This runs inside the first reply's callback, which therefore must not hold mutex_,
            // as send locks it. The lambda is mutable so it can fill in the image and move the
            // creative out.
            self->send(std::move(img), [c = std::move(c), done](HttpResponse pic) mutable {
                if (!pic.ok || pic.status != 200)
                    return done(
                        std::nullopt,
                        "picture: " + (pic.ok ? "HTTP status " + std::to_string(pic.status) : pic.error));
                std::string why;
                c.image = decodeCreativeImage(pic.body, why);
                if (!c.image) return done(std::nullopt, "picture: " + why);
                if (!motionFitsPicture(c, why)) return done(std::nullopt, "bad reply: " + why);
                done(std::move(c), {});
            });
        });
}

void AdServerLink::report(const std::string& creativeId, const char* event) {
    HttpRequest r = request(endpoint_.serverUrl + "/v1/event");
    r.method = "POST";
    r.body = eventReport(creativeId, event);
    r.maxBodyBytes = 1024;
    // The outcome is ignored, so a lost report is not retried.
    send(std::move(r), [](HttpResponse) {});
}

void AdServerLink::onNetworkThread(std::function<void()> fn) {
    std::unique_lock lock(mutex_);
    if (http_) {
        http_->post(std::move(fn));
        return;
    }
    // After shutdown the function runs at once on the calling thread, with the lock released.
    lock.unlock();
    fn();
}

void AdServerLink::onMainThread(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    // After shutdown the function is dropped without running, unlike in onNetworkThread.
    if (mainLoop_) mainLoop_->post(std::move(fn));
}

void AdServerLink::shutdown() {
    std::lock_guard lock(mutex_);
    http_ = nullptr;
    mainLoop_ = nullptr;
    stage_ = nullptr;
}

}  // namespace bp::ads
