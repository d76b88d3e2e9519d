// Helpers for the preference store tests: a scratch directory, raw file access, SQL
// run straight through SQLite (to craft and inspect files), and log capture.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Log.h"

namespace bp::test {

class ScratchDir {
  public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bp-prefs-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file with a connection of its own; returns the first non-null cell
// of the results (or the error message prefixed with "error: "). Creates the file
// unless create is false.
inline std::string rawSql(const std::filesystem::path& file, const std::string& sql, bool create = true) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string e = std::string("error: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return e;
    }
    std::string first;
    char* err = nullptr;
    auto cb = [](void* out, int, char** values, char**) {
        auto* s = static_cast<std::string*>(out);
        if (s->empty() && values[0]) *s = values[0];
        return 0;
    };
    int rc = sqlite3_exec(db, sql.c_str(), cb, &first, &err);
    if (rc != SQLITE_OK) first = std::string("error: ") + (err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    sqlite3_close(db);
    return first;
}

// Turns off echo to stderr and starts each test with an empty log buffer.
class LogCapture {
  public:
    LogCapture() {
        Log::get().setEcho(false);
        Log::get().clearRecent();
    }
    ~LogCapture() { Log::get().setEcho(true); }
    void clearAll() { Log::get().clearRecent(); }
    std::vector<std::string> linesContaining(const std::string& needle) const {
        std::vector<std::string> out;
        for (auto& l : Log::get().peekRecent())
            if (l.find(needle) != std::string::npos) out.push_back(l);
        return out;
    }
    std::vector<std::string> errors() const { return linesContaining("error: "); }
    std::string all() const {
        std::string s;
        for (auto& l : Log::get().peekRecent()) s += l + "\n";
        return s;
    }
};

}  // namespace bp::test
