/*
 * Queues full-screen ads and keeps weak references to banners; an ad is counted in presented_ when
 * it reaches the front.
 */
#include "ads/AdStage.h"

#include "ads/PrimaryAdNetwork.h"

namespace bp::ads {

void AdStage::addBanner(const std::shared_ptr<BannerView>& view) {
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
    banners_.push_back(view);
}

std::vector<std::shared_ptr<BannerView>> AdStage::banners() {
    std::vector<std::shared_ptr<BannerView>> out;
    for (auto& w : banners_) {
        if (auto v = w.lock(); v && !v->destroyed()) out.push_back(std::move(v));
    }
    return out;
}

void AdStage::present(FullScreenAd ad) {
    queue_.push_back(std::move(ad));
    // An ad that has to wait is counted later, in end().
    if (queue_.size() == 1) ++presented_;
}

void AdStage::end(FullScreenEnd how) {
    if (queue_.empty()) return;
    // Popped before onEnd runs, so a callback that presents another ad finds a consistent queue.
    FullScreenAd ad = std::move(queue_.front());
    queue_.pop_front();
    if (!queue_.empty()) ++presented_;
    if (ad.onEnd) ad.onEnd(how);
}

}  // namespace bp::ads
