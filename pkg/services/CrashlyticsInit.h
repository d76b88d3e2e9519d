// Brings up the analytics and crash-reporting services when the device has
// connectivity, and records whether their dependencies resolved. The check completes on
// a worker thread; its completion writes only the flag (atomic, shared with the check
// so it outlives this object) and one log line.
#pragma once

#include <atomic>
#include <memory>

#include "core/Component.h"
#include "core/Handle.h"

class CrashlyticsInit : public bp::Component {
    BP_COMPONENT_NOCOPY(CrashlyticsInit)
  public:
    // The first start-up component created; later ones leave it, but run their own check.
    static inline bp::Ref<CrashlyticsInit> _Instance;

    void Awake() override;
    void Start() override;

    // True once the check reported the dependencies available; false before and after a failure.
    bool FireBaseInit() const { return flag_->load(); }

  private:
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};
