/*
 * Answers a review request from the state of the rating dialog, and launches a review by opening
 * that dialog.
 */
#include "pkg/ads/ReviewManager.h"

#include "core/World.h"
#include "pkg/ads/RateUsDialog.h"

namespace TarvoPkg {

void ReviewManager::RequestReviewFlow(std::function<void(ReviewOperation)> done) {
    bp::World* w = &world_;
    // Posted, so the callback never runs inside this call. The job does not capture this, so the
    // manager may be replaced meanwhile.
    world_.mainThread().post([w, done = std::move(done)] {
        static int tokens = 0;
        ReviewOperation op;
        RateUsDialog* dialog = RateUsDialog::Instance.get();
        if (!dialog) {
            op.errorCode = 2;
        } else if (dialog->answered()) {
            op.errorCode = 1;
        } else {
            // Only a successful request uses up a token; the first gets 1.
            op.result = PlayReviewInfo{++tokens};
        }
        (void)w;
        done(op);
    });
}

void ReviewManager::LaunchReviewFlow(const PlayReviewInfo&) {
    if (auto* dialog = RateUsDialog::Instance.get()) dialog->Open();
}

}  // namespace TarvoPkg
