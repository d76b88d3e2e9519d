// The store-review client of this build: the review "store" is our in-game rating
// dialog (RateUsDialog) and the answer is kept in the preference store. Preparing a
// request completes a frame later through the main-thread queue with an error code
// (0 ready, 1 already answered, 2 no dialog in this run); launching opens the dialog.
#pragma once

#include <functional>
#include <optional>

namespace bp {
class World;
}

namespace TarvoPkg {

struct PlayReviewInfo {
    int token = 0;
};

struct ReviewOperation {
    int errorCode = 0;
    std::optional<PlayReviewInfo> result;
};

class ReviewManager {
  public:
    explicit ReviewManager(bp::World& world) : world_(world) {}
    void RequestReviewFlow(std::function<void(ReviewOperation)> done);
    // The outcome is not reported back.
    void LaunchReviewFlow(const PlayReviewInfo& info);

  private:
    bp::World& world_;
};

}  // namespace TarvoPkg
