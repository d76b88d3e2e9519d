/*
 * Picks the directory for the game's files and opens the preference store in it.
 * DataDirEnv::current() takes a snapshot of the environment, resolveDataDir() turns that snapshot
 * into one path without touching the disk, and openPrefs() opens the store under the path it is
 * given. The choice returns at the first usable source, so the order of its blocks is the
 * precedence.
 */
#include "app/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/Log.h"
#include "prefs/MemoryPrefStore.h"
#include "prefs/SqlitePrefStore.h"

DataDirEnv DataDirEnv::current() {
    DataDirEnv env;
    if (const char* x = std::getenv("XDG_DATA_HOME")) env.xdgDataHome = x;
    if (const char* h = std::getenv("HOME")) env.home = h;
    // getpwuid() returns storage that a later call may overwrite, so the path is copied into the
    // string at once. An account with no entry gives null, and passwdHome stays empty.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) env.passwdHome = pw->pw_dir;
    std::error_code ec;
    // This overload reports failure through ec instead of throwing. cwd is then empty, and the
    // last fallback becomes the relative path "busparking-data".
    env.cwd = std::filesystem::current_path(ec);
    return env;
}

DataDirChoice resolveDataDir(const std::string& option, const DataDirEnv& env) {
    DataDirChoice c;
    if (!option.empty()) {
        c.path = option;
        c.from = "--data-dir";
        return c;
    }
    // The XDG rules: a relative XDG_DATA_HOME is invalid and ignored, as is a relative HOME.
    auto absolute = [](const std::optional<std::string>& v) { return v && !v->empty() && v->front() == '/'; };
    // An empty XDG_DATA_HOME counts as unset and gets no warning. "data" is warned about and
    // skipped, while "/srv/data" gives "/srv/data/busparking".
    if (env.xdgDataHome && !env.xdgDataHome->empty() && !absolute(env.xdgDataHome))
        c.warnings.push_back("XDG_DATA_HOME is not an absolute path (\"" + *env.xdgDataHome + "\"); ignored");
    if (absolute(env.xdgDataHome)) {
        c.path = std::filesystem::path(*env.xdgDataHome) / "busparking";
        c.from = "$XDG_DATA_HOME";
        return c;
    }
    if (env.home && !absolute(env.home))
        c.warnings.push_back("HOME is not an absolute path (\"" + *env.home + "\"); ignored");
    if (absolute(env.home)) {
        c.path = std::filesystem::path(*env.home) / ".local" / "share" / "busparking";
        c.from = "$HOME";
        return c;
    }
    if (!env.passwdHome.empty() && env.passwdHome.front() == '/') {
        c.path = std::filesystem::path(env.passwdHome) / ".local" / "share" / "busparking";
        c.from = "the home directory of the user account (HOME is not set)";
        return c;
    }
    c.path = env.cwd / "busparking-data";
    c.from = "the current directory (no home directory is known)";
    c.warnings.push_back("no home directory: progress is kept beside the current directory");
    return c;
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
        // The store stays null here, with no fallback to memory, so a caller must look at inUse
        // before using it.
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
