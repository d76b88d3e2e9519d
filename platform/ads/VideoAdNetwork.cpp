/*
 * Runs video ads by placement name, with one slot for each. Initialize() asks the server for the
 * placements and loads them, Load() fills a slot, and Show() empties it and passes the creative to
 * the stage. The caller gets one ShowResult, queued on the network thread. Slots and settings are
 * shared between threads under mutex_, which is released before calls to the link or the stage.
 * Loading and showing need a successful Initialize() first.
 */
#include "ads/VideoAdNetwork.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace bp::ads {

VideoAdNetwork::VideoAdNetwork(std::shared_ptr<AdServerLink> link) : link_(std::move(link)) {}

void VideoAdNetwork::Initialize(const std::string& gameId, bool testMode) {
    {
        std::lock_guard lock(mutex_);
        ++initializeCalls_;
        gameId_ = gameId;
        testMode_ = testMode;
        // While a request is pending, a further call updates the settings and the count but sends
        // nothing. Loads started afterwards use the newer settings.
        if (initializing_) return;
        initializing_ = true;
    }
    std::weak_ptr<VideoAdNetwork> weak = weak_from_this();
    const std::string query =
        "/v1/init?" +
        encodeQuery({{"network", "alternate"}, {"game", gameId}, {"test", testMode ? "1" : "0"}});
    link_->get(query, 4096, [weak](HttpResponse r) {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::string> placements;
        bool ok = r.ok && r.status == 200;
        if (ok) {
            auto doc = nlohmann::json::parse(r.body, nullptr, false);
            // Looks up the key on objects alone; malformed text or another JSON type ends up as a
            // bad reply.
            auto it = doc.is_object() ? doc.find("placements") : doc.end();
            // More than 16 placements reject the whole reply, whereas a single entry that isn't a
            // string or exceeds 32 bytes is just skipped. An empty array still counts as
            // initialized.
            if (it != doc.end() && it->is_array() && it->size() <= 16) {
                for (const auto& p : *it) {
                    if (p.is_string() && p.get<std::string>().size() <= 32)
                        placements.push_back(p.get<std::string>());
                }
            } else {
                ok = false;
            }
        }
        {
            std::lock_guard lock(self->mutex_);
            self->initializing_ = false;
            // A failed repeat also clears an earlier success, which makes IsReady() false even for
            // loaded slots.
            self->initialized_ = ok;
        }
        if (!ok) {
            logInfo("ads: the video network did not initialize: %s", r.ok ? "bad reply" : r.error.c_str());
            return;
        }
        // Has to follow the locked block: Load() takes the mutex itself and returns early unless
        // initialized_ is set.
        for (const auto& p : placements) self->Load(p);
    });
}

bool VideoAdNetwork::isInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

bool VideoAdNetwork::IsReady() const {
    std::lock_guard lock(mutex_);
    if (!initialized_) return false;
    for (const auto& [name, s] : slots_) {
        if (s.loaded) return true;
    }
    return false;
}

bool VideoAdNetwork::IsReady(const std::string& placement) const {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(placement);
    return initialized_ && it != slots_.end() && it->second.loaded;
}

// Does nothing for a slot already loading or loaded, so repeated calls cost no extra request. A
// failed load clears loading, which lets a later call try again.
void VideoAdNetwork::Load(const std::string& placement) {
    unsigned gen;
    std::string game;
    bool test;
    {
        std::lock_guard lock(mutex_);
        if (!initialized_) return;
        Slot& s = slots_[placement];
        if (s.loading || s.loaded) return;
        s.loading = true;
        gen = ++s.generation;
        game = gameId_;
        test = testMode_;
    }
    std::weak_ptr<VideoAdNetwork> weak = weak_from_this();
    // Called without the lock because the callback may run at once on this thread and takes the
    // mutex itself.
    link_->fetchAd(
        {{"network", "alternate"}, {"placement", placement}, {"game", game}, {"test", test ? "1" : "0"}},
        [weak, placement, gen](std::optional<Creative> c, const std::string& error) {
            auto self = weak.lock();
            if (!self) return;
            // Declared after self, so the mutex is unlocked before what may be the last reference
            // goes.
            std::lock_guard lock(self->mutex_);
            Slot& s = self->slots_[placement];
            if (s.generation != gen) return;
            s.loading = false;
            if (c) {
                s.loaded = true;
                s.creative = std::move(*c);
            } else {
                logInfo("ads: video placement %s did not load: %s", placement.c_str(), error.c_str());
            }
        });
}

void VideoAdNetwork::Show(const std::string& placement) {
    Show(placement, {});
}

void VideoAdNetwork::Show(const std::string& placement, ShowOptions options) {
    AdStage* stage = link_->stage();
    Creative c;
    bool ready = false;
    {
        std::lock_guard lock(mutex_);
        auto it = slots_.find(placement);
        if (initialized_ && stage && it != slots_.end() && it->second.loaded) {
            ready = true;
            c = it->second.creative;
            // Uses the slot up: IsReady() turns false for it and a new Load() is needed before the
            // next Show().
            it->second.loaded = false;
        }
    }
    // Captures the link and the callback rather than this object, so the result can still be
    // delivered if the network object is gone by the time the video ends.
    auto deliver = [link = link_, cb = options.resultCallback](ShowResult r) {
        if (cb) link->onNetworkThread([cb, r] { cb(r); });
    };
    if (!ready) {
        deliver(ShowResult::Failed);
        return;
    }
    link_->report(c.id, "impression");
    // The placement's name alone decides the kind: "rewardedVideo" is presented as rewarded, other
    // names as plain video.
    const bool rewarded = placement == "rewardedVideo";
    stage->present({rewarded ? FullScreenKind::RewardedVideo : FullScreenKind::Video, c,
                    [link = link_, deliver, id = c.id](FullScreenEnd how) {
                        switch (how) {
                            case FullScreenEnd::Finished:
                                link->report(id, "complete");
                                deliver(ShowResult::Finished);
                                break;
                            case FullScreenEnd::Failed:
                                deliver(ShowResult::Failed);
                                break;
                            // A click counts as skipped, since the video wasn't watched to the
                            // end; the server still hears "click" rather than "skip".
                            case FullScreenEnd::Clicked:
                                link->report(id, "click");
                                deliver(ShowResult::Skipped);
                                break;
                            case FullScreenEnd::Closed:
                                link->report(id, "skip");
                                deliver(ShowResult::Skipped);
                                break;
                        }
                    }});
}

int VideoAdNetwork::initializeCalls() const {
    std::lock_guard lock(mutex_);
    return initializeCalls_;
}
std::string VideoAdNetwork::gameId() const {
    std::lock_guard lock(mutex_);
    return gameId_;
}
bool VideoAdNetwork::testMode() const {
    std::lock_guard lock(mutex_);
    return testMode_;
}

}  // namespace bp::ads
