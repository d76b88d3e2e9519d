// libFuzzer target for opening the preference store on a damaged file: the input bytes
// are the store file. Besides "never crash", it checks on every input: a failed open says
// why; a file accepted for writing gives a store whose committed write survives closing
// and reopening; a file only readable (SQLite refuses to write it) is left byte for byte
// as it was, the write kept in memory.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Log.h"
#include "prefs/SqlitePrefStore.h"

namespace fs = std::filesystem;

namespace {

void check(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

const fs::path& scratch() {
    static const fs::path dir = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("bp-prefs-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        bp::Log::get().setEcho(false);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = scratch();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    const fs::path file = dir / "prefs.sqlite";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    using Status = bp::SqlitePrefStore::OpenResult::Status;
    {
        auto r = bp::SqlitePrefStore::open(file);
        if (r.status != Status::Ok) {
            check(!r.message.empty(), "failed without a message", "");
            bp::Log::get().clearRecent();
            return 0;
        }
        check(r.store != nullptr, "ok without a store", "");
        for (const auto& e : r.store->entries()) (void)r.store->hasKey(e.key);
        r.store->setInt("FuzzProbe", 12345);
        r.store->commitFrame();
        check(r.store->getInt("FuzzProbe", 0) == 12345, "write not kept in memory", "");
        if (r.store->readOnly()) {
            check(r.store->pendingCount() == 1, "read-only store lost the pending write", "");
            r.store.reset();
            std::ifstream in(file, std::ios::binary);
            std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            check(now == std::string(reinterpret_cast<const char*>(data), size),
                  "read-only store changed the file", "");
            bp::Log::get().clearRecent();
            return 0;
        }
        check(r.store->pendingCount() == 0, "commit failed on an accepted file", r.store->file().string());
    }
    auto again = bp::SqlitePrefStore::open(file);
    check(again.status == Status::Ok, "reopen failed after a commit", again.message);
    check(again.store->getInt("FuzzProbe", 0) == 12345, "committed write lost on reopen", "");
    bp::Log::get().clearRecent();
    return 0;
}
