/*
 * Copies enableLogs into the shared log once, as it awakes.
 */
#include "pkg/services/LogsManager.h"

#include "core/Log.h"

namespace TarvoPkg {

void LogsManager::Awake() {
    bp::Log::get().setEnabled(enableLogs);
}

}  // namespace TarvoPkg
