/*
 * Claims the shared slot, then starts a dependency check whose result FireBaseInit reads from an
 * atomic flag.
 */
#include "pkg/services/CrashlyticsInit.h"

#include "core/Log.h"
#include "core/Slot.h"
#include "core/World.h"
#include "services/AnalyticsService.h"

void CrashlyticsInit::Awake() {
    bp::claimFirst(_Instance, *this, {.duplicate = bp::KeepFirst::Duplicate::Leave});
}

void CrashlyticsInit::Start() {
    const auto* reach = world().service<bp::InternetReachability>();
    // Nothing here tries again, so an offline start leaves the flag false.
    if (!reach || reach->internetReachability() == 0) return;
    bp::ServiceBootstrap* bootstrap = world().service<bp::ServiceBootstrap>();
    if (!bootstrap) return;
    // Runs on the check's worker thread: the flag and the log only, no scene object.
    bootstrap->checkAndFixDependencies([flag = flag_, bootstrap](bp::DependencyStatus status) {
        if (status == bp::DependencyStatus::Available) {
            // This call comes before the store, so whoever reads true knows it has returned.
            bootstrap->defaultApp();
            flag->store(true);
        } else {
            flag->store(false);
            bp::logError("Could not resolve all Firebase dependencies: %s", bp::dependencyStatusName(status));
        }
    });
}
