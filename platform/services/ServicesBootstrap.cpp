/*
 * Runs the dependency check on worker threads and starts the default app once; the destructor
 * joins every worker, because each one uses this object.
 */
#include "services/ServicesBootstrap.h"

#include <filesystem>

#include "services/CollectorAddress.h"

namespace bp {

ServicesBootstrap::ServicesBootstrap(BootstrapDesc desc) : desc_(std::move(desc)) {}

ServicesBootstrap::~ServicesBootstrap() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Joined after unlocking: a done callback may call defaultApp(), which takes mutex_, and
        // would otherwise wait for ever.
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
}

DependencyStatus ServicesBootstrap::check() const {
    if (!desc_.queue) return DependencyStatus::QueueUnavailable;
    if (!desc_.crashDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(desc_.crashDir, ec);
        if (ec || !std::filesystem::is_directory(desc_.crashDir, ec))
            return DependencyStatus::CrashFolderUnavailable;
    }
    if (!desc_.collector.empty()) {
        std::string why;
        if (!parseCollectorAddress(desc_.collector, why)) return DependencyStatus::CollectorAddressInvalid;
    }
    return DependencyStatus::Available;
}

void ServicesBootstrap::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, done = std::move(done)] {
        const DependencyStatus status = check();
        if (done) done(status);
    });
}

void ServicesBootstrap::defaultApp() {
    std::function<void()> bringUp;
    {
        std::lock_guard lock(mutex_);
        if (broughtUp_) return;
        broughtUp_ = true;
        // Copied out and called after unlocking, so bringUp may call back in. The flag is set
        // first, so a second caller returns even while the first is still running it.
        bringUp = desc_.bringUp;
    }
    if (bringUp) bringUp();
}

}  // namespace bp
