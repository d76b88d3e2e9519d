// SQLite-backed preference store: open-time validation and recovery, the row cache,
// and the one-transaction-per-frame commit.
#include "prefs/SqlitePrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <utility>

#include "core/Log.h"

namespace bp {

namespace fs = std::filesystem;

namespace {

// File names of the side files SQLite keeps next to a database.
constexpr std::array<const char*, 3> kSideSuffixes = {"-wal", "-shm", "-journal"};

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

struct DbDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbDeleter>;

// How a look at an existing file ended.
struct Verdict {
    enum class Kind { Usable, Damaged, Error } kind = Kind::Usable;
    std::string why;
};

Verdict damaged(std::string why) {
    return {Verdict::Kind::Damaged, std::move(why)};
}

// SQLite reporting that the bytes are not a sound database is damage; anything else
// (busy, permissions, I/O, memory) says nothing about the file and must not get it moved.
Verdict fromSqlite(sqlite3* db, int rc, std::string_view during) {
    int primary = rc & 0xff;
    std::string why = std::string(during) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT)
        return damaged(why);
    return {Verdict::Kind::Error, why};
}

Stmt prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Stmt(s);
}

// Runs a statement with no parameters to completion and returns its first text cell.
int execFirstText(sqlite3* db, const char* sql, std::string& first) {
    int rc;
    Stmt s = prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    bool gotRow = false;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (!gotRow) {
            const unsigned char* t = sqlite3_column_text(s.get(), 0);
            first = t ? reinterpret_cast<const char*>(t) : "";
            gotRow = true;
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::uint32_t be16(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 8) | p[1];
}

// Cheap checks on the raw bytes, so obviously broken files are named precisely rather
// than by whatever SQLite happens to trip over first.
std::optional<Verdict> checkHeader(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) return Verdict{Verdict::Kind::Error, "cannot read its size: " + ec.message()};
    if (size == 0) return damaged("the file is empty (zero length)");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Verdict{Verdict::Kind::Error, "cannot open it for reading"};
    unsigned char header[100] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto got = static_cast<std::size_t>(in.gcount());
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminating NUL
    if (got < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return damaged("not an SQLite database (bad header)");
    if (got < sizeof header)
        return damaged("truncated: " + std::to_string(size) + " bytes, shorter than a database header");
    std::uint32_t pageSize = be16(header + 16);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return damaged("bad page size " + std::to_string(pageSize) + " in the header");
    if (size % pageSize != 0)
        return damaged("truncated: " + std::to_string(size) + " bytes is not a whole number of " +
                       std::to_string(pageSize) + "-byte pages");
    return std::nullopt;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool anyExists(const fs::path& base) {
    std::error_code ec;
    if (fs::exists(base, ec)) return true;
    for (const char* s : kSideSuffixes)
        if (fs::exists(withSuffix(base, s), ec)) return true;
    return false;
}

// Moves the file and its side files to "<file>.corrupt-<UTC time>[-n]" so SQLite could
// still open the copy with its WAL. Returns the new name, or an empty path on failure.
fs::path moveAside(const fs::path& file, std::string& error) {
    std::string stem = file.filename().string() + ".corrupt-" + utcStamp();
    fs::path dest = file.parent_path() / stem;
    for (int n = 2; anyExists(dest); ++n) dest = file.parent_path() / (stem + "-" + std::to_string(n));
    std::error_code ec;
    if (fs::exists(file, ec)) {
        fs::rename(file, dest, ec);
        if (ec) {
            error = "cannot move it to " + dest.string() + ": " + ec.message();
            return {};
        }
    }
    for (const char* s : kSideSuffixes) {
        fs::path side = withSuffix(file, s);
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, withSuffix(dest, s), ec);
        if (ec) {
            error = "cannot move " + side.string() + " aside: " + ec.message();
            return {};
        }
    }
    return dest;
}

void syncDirectory(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

constexpr const char* kSchemaSql =
    "CREATE TABLE store_schema(version INTEGER NOT NULL);"
    "INSERT INTO store_schema(version) VALUES(1);"
    // type: 0 int (value INTEGER), 1 float (value REAL; NULL for NaN, which SQLite cannot
    // hold). No CHECK on type: the integrity check would fail the whole file over one bad
    // row, and loading already skips bad rows one by one.
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
    " WITHOUT ROWID;";

// Builds an empty store beside the target and renames it into place, so a crash
// mid-creation never leaves a half-made file under the real name.
std::string createFresh(const fs::path& file) {
    fs::path tmp = withSuffix(file, ".new");
    std::error_code ec;
    fs::remove(tmp, ec);
    for (const char* s : kSideSuffixes) fs::remove(withSuffix(tmp, s), ec);

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return std::string("cannot create ") + tmp.string() + ": " + sqlite3_errstr(rc);
    std::string ignored;
    std::string sql = std::string("PRAGMA synchronous=FULL; BEGIN;") + kSchemaSql + "COMMIT;";
    char* err = nullptr;
    rc = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &err);
    if (rc == SQLITE_OK) rc = execFirstText(db.get(), "PRAGMA journal_mode=WAL", ignored);
    if (rc != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db.get());
        sqlite3_free(err);
        return "cannot write the schema to " + tmp.string() + ": " + why;
    }
    db.reset();  // closing checkpoints and removes the temporary WAL
    fs::rename(tmp, file, ec);
    if (ec) return "cannot rename " + tmp.string() + " to " + file.string() + ": " + ec.message();
    syncDirectory(file.parent_path());
    return {};
}

constexpr const char* kSelectSql = "SELECT key, type, value FROM prefs";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

}  // namespace

struct SqlitePrefStore::Statements {
    Stmt begin, upsert, commit, rollback;
};

namespace {

struct Inspection {
    Verdict verdict;
    Db db;
    std::unique_ptr<PrefTable> table;
};

// "file:" URI for a path, so query parameters can be added.
std::string fileUri(const fs::path& file, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

enum class Access { ReadWrite, ReadOnly };

// Opens an existing file and proves it is one of ours, loading its rows on the way.
// Read-only, nothing is written at all (not even the journal mode).
Inspection inspect(const fs::path& file, Access access = Access::ReadWrite) {
    Inspection out;
    if (auto v = checkHeader(file)) {
        out.verdict = std::move(*v);
        return out;
    }
    sqlite3* raw = nullptr;
    int rc;
    if (access == Access::ReadWrite) {
        rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    } else {
        // A WAL file needs its shared-memory file, which an unwritable directory cannot
        // give; immutable then reads the main file as it stands.
        rc = sqlite3_open_v2(fileUri(file, "mode=ro").c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        std::string probe;
        if (rc == SQLITE_OK && execFirstText(raw, "SELECT count(*) FROM sqlite_schema", probe) != SQLITE_OK) {
            sqlite3_close_v2(raw);
            raw = nullptr;
            rc = sqlite3_open_v2(fileUri(file, "mode=ro&immutable=1").c_str(), &raw,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        }
    }
    out.db.reset(raw);
    if (rc != SQLITE_OK) {
        out.verdict = fromSqlite(raw, rc, "open");
        return out;
    }
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    // SQLite quietly falls back to read-only; every commit would then fail.
    if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1) {
        out.verdict = {Verdict::Kind::Error, "the file is read-only"};
        return out;
    }

    // Nothing is written until the file has proved to be ours: a foreign or newer file
    // is moved aside exactly as it was found.
    std::string text;
    if ((rc = execFirstText(db, "PRAGMA integrity_check", text)) != SQLITE_OK) {
        out.verdict = fromSqlite(db, rc, "integrity check");
        return out;
    }
    if (text != "ok") {
        out.verdict = damaged("integrity check failed: " + text);
        return out;
    }

    // Exactly our two tables: anything else is some other program's database.
    std::set<std::string> tables;
    {
        Stmt s = prepare(db,
                         "SELECT name FROM sqlite_schema WHERE type = 'table'"
                         " AND substr(name, 1, 7) <> 'sqlite_'",
                         rc);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
                tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK) {
            out.verdict = fromSqlite(db, rc, "reading the schema");
            return out;
        }
    }
    if (tables != std::set<std::string>{"prefs", "store_schema"}) {
        std::string names;
        for (const auto& t : tables) names += (names.empty() ? "" : ", ") + t;
        out.verdict = damaged("wrong schema: tables [" + names + "], expected [prefs, store_schema]");
        return out;
    }

    {
        Stmt s = prepare(db, "SELECT version FROM store_schema", rc);
        if (rc != SQLITE_OK) {
            out.verdict = damaged(std::string("wrong schema: ") + sqlite3_errmsg(db));
            return out;
        }
        int rows = 0;
        sqlite3_int64 version = 0;
        bool integral = true;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            ++rows;
            integral = integral && sqlite3_column_type(s.get(), 0) == SQLITE_INTEGER;
            version = sqlite3_column_int64(s.get(), 0);
        }
        if (rc != SQLITE_DONE) {
            out.verdict = fromSqlite(db, rc, "reading the schema version");
            return out;
        }
        if (rows != 1 || !integral) {
            out.verdict = damaged("wrong schema: store_schema holds " + std::to_string(rows) +
                                  " rows, expected one integer version");
            return out;
        }
        if (version > SqlitePrefStore::kSchemaVersion) {
            out.verdict =
                damaged("schema version " + std::to_string(version) + " is newer than this build supports (" +
                        std::to_string(SqlitePrefStore::kSchemaVersion) + ")");
            return out;
        }
        if (version != SqlitePrefStore::kSchemaVersion) {
            out.verdict = damaged("unknown schema version " + std::to_string(version));
            return out;
        }
    }

    // The statements the store runs must compile against these tables (the upsert needs
    // key to be unique).
    for (const char* sql : {kSelectSql, kUpsertSql}) {
        Stmt probe = prepare(db, sql, rc);
        if (rc != SQLITE_OK) {
            out.verdict = damaged(std::string("wrong schema: ") + sqlite3_errmsg(db));
            return out;
        }
    }

    if (access == Access::ReadWrite) {
        if ((rc = execFirstText(db, "PRAGMA journal_mode=WAL", text)) != SQLITE_OK) {
            out.verdict = fromSqlite(db, rc, "switching to WAL");
            return out;
        }
        if (text != "wal") {
            out.verdict = {Verdict::Kind::Error, "cannot use WAL mode (journal mode is " + text + ")"};
            return out;
        }
    }

    out.table = std::make_unique<PrefTable>();
    Stmt s = prepare(db, kSelectSql, rc);
    if (rc != SQLITE_OK) {
        out.verdict = fromSqlite(db, rc, "reading the stored values");
        return out;
    }
    // A bad row costs that key only; the rest of the player's progress still loads.
    int badRows = 0;
    std::string firstBad;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        sqlite3_stmt* st = s.get();
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key =
            keyText ? std::string(keyText, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) : "";
        sqlite3_int64 type = sqlite3_column_int64(st, 1);
        int valueType = sqlite3_column_type(st, 2);
        std::string bad;
        PrefTable::Value v;
        if (!keyText) {
            bad = "row with a NULL key";
        } else if (sqlite3_column_type(st, 1) != SQLITE_INTEGER || (type != 0 && type != 1)) {
            bad = "key \"" + key + "\": field type is not 0 (int) or 1 (float)";
        } else if (type == 0) {
            sqlite3_int64 i = sqlite3_column_int64(st, 2);
            if (valueType != SQLITE_INTEGER || i < std::numeric_limits<int>::min() ||
                i > std::numeric_limits<int>::max())
                bad = "key \"" + key + "\": field value is not a 32-bit integer";
            v = {.isFloat = false, .i = static_cast<int>(i)};
        } else {
            if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)
                v = {.isFloat = true, .f = static_cast<float>(sqlite3_column_double(st, 2))};
            else if (valueType == SQLITE_NULL)
                v = {.isFloat = true, .f = std::numeric_limits<float>::quiet_NaN()};
            else
                bad = "key \"" + key + "\": field value is not a number";
        }
        if (bad.empty()) {
            out.table->load(std::move(key), v);
        } else if (badRows++ == 0) {
            firstBad = bad;
        }
    }
    if (rc != SQLITE_DONE) {
        out.verdict = fromSqlite(db, rc, "reading the stored values");
        return out;
    }
    if (badRows > 0)
        logError("prefs: %s: ignored %d malformed row(s), first: %s", file.c_str(), badRows,
                 firstBad.c_str());
    return out;
}

}  // namespace

SqlitePrefStore::OpenResult SqlitePrefStore::open(const fs::path& file) {
    OpenResult result;
    FileLock* heldLock = nullptr;  // set once the lock is taken
    auto fail = [&](std::string why) {
        // A store that cannot be written may still be read: the player keeps the progress
        // on screen, and is told that this run's changes will not be saved.
        std::error_code ec;
        if (result.movedAside.empty() && fs::is_regular_file(file, ec)) {
            Inspection ro = inspect(file, Access::ReadOnly);
            if (ro.verdict.kind == Verdict::Kind::Usable) {
                logError(
                    "prefs: %s cannot be written (%s); loaded it read-only: changes made in this run will "
                    "not be saved",
                    file.c_str(), why.c_str());
                // Still one copy at a time where the lock could be had.
                FileLock lock =
                    heldLock ? std::move(*heldLock) : FileLock::tryLock(withSuffix(file, ".lock"));
                result.store.reset(new SqlitePrefStore(file, std::move(lock), ro.db.release()));
                result.store->table_ = std::move(*ro.table);
                result.store->readOnly_ = true;
                result.status = OpenResult::Status::Ok;
                result.message = "the preference store " + file.string() + " is read-only (" + why +
                                 "): changes will not be saved";
                return std::move(result);
            }
        }
        result.status = OpenResult::Status::Failed;
        result.message = "cannot open the preference store " + file.string() + ": " + why;
        logError("prefs: %s", result.message.c_str());
        return std::move(result);
    };

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    // Lock before looking at the file: a running copy's store must not be judged or moved.
    FileLock lock = FileLock::tryLock(withSuffix(file, ".lock"));
    if (lock.status() == FileLock::Status::HeldElsewhere) {
        result.status = OpenResult::Status::InUse;
        result.message = "store is in use by another running copy (" + file.string() + ")";
        return result;
    }
    if (lock.status() == FileLock::Status::Failed) return fail(lock.error());
    heldLock = &lock;

    Inspection found;
    if (fs::exists(file, ec)) {
        found = inspect(file);
        if (found.verdict.kind == Verdict::Kind::Error) return fail(found.verdict.why);
        if (found.verdict.kind == Verdict::Kind::Damaged) {
            found.db.reset();
            std::string moveError;
            result.movedAside = moveAside(file, moveError);
            if (result.movedAside.empty()) return fail(found.verdict.why + "; " + moveError);
            logError("prefs: %s is not a usable preference store (%s); moved it to %s and started empty",
                     file.c_str(), found.verdict.why.c_str(), result.movedAside.c_str());
        }
    } else {
        // A WAL without its database would be replayed into the new file; set it aside.
        fs::path wal = withSuffix(file, "-wal");
        if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0) {
            std::string moveError;
            result.movedAside = moveAside(file, moveError);
            if (result.movedAside.empty()) return fail("stale " + wal.string() + "; " + moveError);
            logError(
                "prefs: %s is missing but its write-ahead log %s remains; moved the log to %s and started "
                "empty",
                file.c_str(), wal.c_str(), withSuffix(result.movedAside, "-wal").c_str());
        }
        for (const char* s : kSideSuffixes) fs::remove(withSuffix(file, s), ec);
    }

    if (!found.db || found.verdict.kind != Verdict::Kind::Usable) {
        if (std::string why = createFresh(file); !why.empty()) return fail(why);
        found = inspect(file);
        if (found.verdict.kind != Verdict::Kind::Usable)
            return fail("the new file is unusable: " + found.verdict.why);
    }

    sqlite3* db = found.db.get();
    int rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db));
    auto stmts = std::make_unique<Statements>();
    for (auto [stmt, sql] :
         {std::pair{&stmts->begin, "BEGIN IMMEDIATE"}, std::pair{&stmts->upsert, kUpsertSql},
          std::pair{&stmts->commit, "COMMIT"}, std::pair{&stmts->rollback, "ROLLBACK"}}) {
        *stmt = prepare(db, sql, rc);
        if (rc != SQLITE_OK) return fail(std::string("preparing statements: ") + sqlite3_errmsg(db));
    }

    result.store.reset(new SqlitePrefStore(file, std::move(lock), found.db.release()));
    result.store->stmts_ = std::move(stmts);
    result.store->table_ = std::move(*found.table);
    result.status = OpenResult::Status::Ok;
    return result;
}

SqlitePrefStore::SqlitePrefStore(fs::path file, FileLock lock, sqlite3* db)
    : file_(std::move(file)), lock_(std::move(lock)), db_(db) {}

SqlitePrefStore::~SqlitePrefStore() {
    if (table_.changedCount() > 0 && !readOnly_)
        logWarn("prefs: %s closed with %zu uncommitted change(s); they are dropped", file_.c_str(),
                table_.changedCount());
    stmts_.reset();
    sqlite3_close_v2(db_);
}

namespace {
int runOnce(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
}
}  // namespace

void SqlitePrefStore::commitFrame() {
    // Read-only: the changes live in memory for this run (said once, at open).
    if (readOnly_ || table_.changedCount() == 0) return;

    int rc = runOnce(stmts_->begin.get());
    if (rc == SQLITE_DONE) {
        sqlite3_stmt* up = stmts_->upsert.get();
        table_.forEachChanged([&](std::string_view key, const PrefTable::Value& v) {
            if (rc != SQLITE_DONE) return;
            // The key points into the table's node, which outlives this statement run.
            sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(up, 2, v.isFloat ? 1 : 0);
            if (!v.isFloat)
                sqlite3_bind_int(up, 3, v.i);
            else if (std::isnan(v.f))
                sqlite3_bind_null(up, 3);
            else
                sqlite3_bind_double(up, 3, static_cast<double>(v.f));
            rc = runOnce(up);
        });
        sqlite3_clear_bindings(up);
    }
    if (rc == SQLITE_DONE) rc = runOnce(stmts_->commit.get());
    if (rc != SQLITE_DONE) {
        std::string detail = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) runOnce(stmts_->rollback.get());
        noteFailure(rc, detail);
        return;
    }
    table_.clearChanged();
    if (failedCommits_ > 0 && loggedThisOutage_)
        logInfo("prefs: saving to %s works again after %d failed attempt(s)", file_.c_str(), failedCommits_);
    failedCommits_ = 0;
    loggedThisOutage_ = false;
}

void SqlitePrefStore::noteFailure(int rc, const std::string& detail) {
    ++failedCommits_;
    if (std::find(loggedFailureKinds_.begin(), loggedFailureKinds_.end(), rc) != loggedFailureKinds_.end())
        return;
    loggedFailureKinds_.push_back(rc);
    loggedThisOutage_ = true;
    logError("prefs: saving to %s failed: %s (%s); keeping %zu change(s) in memory and retrying every frame",
             file_.c_str(), sqlite3_errstr(rc), detail.c_str(), table_.changedCount());
}

}  // namespace bp
