// Where the game keeps its files, and opening the preference store there.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "prefs/PrefStore.h"

// What the choice of the data directory looks at.
struct DataDirEnv {
    std::optional<std::string> xdgDataHome, home;  // unset when absent
    std::string passwdHome;                        // the account's home from the user database
    std::filesystem::path cwd;
    static DataDirEnv current();
};

struct DataDirChoice {
    std::filesystem::path path;
    std::string from;                   // what chose it, for the log line
    std::vector<std::string> warnings;  // settings that were ignored
};

// --data-dir when given; otherwise $XDG_DATA_HOME/busparking, ~/.local/share/busparking
// (HOME, else the account's home), else ./busparking-data. Relative XDG_DATA_HOME or
// HOME values are ignored, as the XDG rules say.
DataDirChoice resolveDataDir(const std::string& option, const DataDirEnv& env = DataDirEnv::current());

struct OpenedStore {
    std::unique_ptr<bp::PrefStore> store;
    bool inUse = false;  // another running copy holds it: the game says so and exits
    std::string message;
};

// A store that cannot be opened at all (permissions, I/O) falls back to memory with a
// log line, so the game still runs; a damaged file is moved aside by the store itself.
OpenedStore openPrefs(const std::filesystem::path& dataDir, bool memoryOnly);
