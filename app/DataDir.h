// Where the game keeps its files, and opening the preference store there.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "prefs/PrefStore.h"

// --data-dir when given; otherwise $XDG_DATA_HOME/busparking or ~/.local/share/busparking.
std::filesystem::path resolveDataDir(const std::string& option);

struct OpenedStore {
    std::unique_ptr<bp::PrefStore> store;
    bool inUse = false;  // another running copy holds it: the game says so and exits
    std::string message;
};

// A store that cannot be opened at all (permissions, I/O) falls back to memory with a
// log line, so the game still runs; a damaged file is moved aside by the store itself.
OpenedStore openPrefs(const std::filesystem::path& dataDir, bool memoryOnly);
