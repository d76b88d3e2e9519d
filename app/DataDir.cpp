#include "app/DataDir.h"

#include <cstdlib>

#include "core/Log.h"
#include "prefs/MemoryPrefStore.h"
#include "prefs/SqlitePrefStore.h"

std::filesystem::path resolveDataDir(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "busparking";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "busparking";
    return std::filesystem::current_path() / "busparking-data";
}

OpenedStore openPrefs(const std::filesystem::path& dataDir, bool memoryOnly) {
    OpenedStore out;
    if (memoryOnly) {
        out.store = std::make_unique<bp::MemoryPrefStore>();
        return out;
    }
    auto result = bp::SqlitePrefStore::open(dataDir / "prefs.sqlite");
    switch (result.status) {
        case bp::SqlitePrefStore::OpenResult::Status::Ok:
            out.store = std::move(result.store);
            break;
        case bp::SqlitePrefStore::OpenResult::Status::InUse:
            out.inUse = true;
            out.message = result.message;
            break;
        case bp::SqlitePrefStore::OpenResult::Status::Failed:
            bp::logError("%s; progress of this run will not be saved", result.message.c_str());
            out.store = std::make_unique<bp::MemoryPrefStore>();
            break;
    }
    return out;
}
