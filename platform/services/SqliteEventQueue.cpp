/*
 * Stores events first as text lines in a pending file and then as rows in SQLite. append() writes
 * a line under journalMutex_ and wakes the folder thread, whose foldLocked() turns unread lines
 * into rows and trims the table; peek(), size(), dropped() and clear() fold first, so they take in
 * lines not yet moved. Where both locks are needed, mutex_ is taken first. open() must restore the
 * counters and the folded offset before it folds, and it starts the thread last. A reader from
 * openForReading() has no pending file, insert statement or thread.
 */
#include "services/SqliteEventQueue.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "core/Log.h"

namespace bp {

namespace fs = std::filesystem;

namespace {

// AUTOINCREMENT keeps seq from being reused even after the table is emptied, which acknowledge()
// and the pairing of installId() with seq depend on. The meta value column has no type because it
// holds both integers and text.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, service TEXT NOT NULL,"
    " name TEXT NOT NULL, time INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";

// Extended result codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
// 11, SQLITE_CORRUPT. A busy or unwritable file is not damage and must not be moved aside.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// The result is 16 characters, eight digits, T, six digits and Z, with no colon or slash, so it
// can go into a file name.
std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::string randomId() {
    std::random_device rd;
    char buf[33];
    // Each round writes eight hex digits and a terminator that the next round overwrites; the last
    // terminator lands at index 32, hence 33 bytes.
    for (int i = 0; i < 4; ++i) std::snprintf(buf + i * 8, 9, "%08x", rd());
    return buf;
}

// Owns one prepared statement for a scope. When preparing fails, s stays null and rc holds the
// reason; finalizing null does nothing.
struct Step {
    sqlite3_stmt* s = nullptr;
    int rc = SQLITE_OK;
    Step(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Step() { sqlite3_finalize(s); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

// What opening found: a usable connection, a damaged file, or another failure.
struct Opened {
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    std::string why;
};

Opened tryOpen(const fs::path& file, bool readOnly) {
    Opened o;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX means SQLite does not serialize calls on this connection, so threads sharing it have
    // to do so themselves, here through mutex_.
    o.rc = sqlite3_open_v2(file.c_str(), &o.db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const char* during) {
        // The message belongs to the connection, so it is copied before closing. A failed open can
        // still leave a handle that needs closing.
        o.why = std::string(during) + ": " + (o.db ? sqlite3_errmsg(o.db) : sqlite3_errstr(o.rc));
        sqlite3_close_v2(o.db);
        o.db = nullptr;
        return o;
    };
    if (o.rc != SQLITE_OK) return fail("open");
    // Another process may hold the file, so a locked database is retried for up to two seconds
    // before SQLITE_BUSY comes back.
    sqlite3_busy_timeout(o.db, 2000);
    if (!readOnly) {
        o.rc = sqlite3_exec(o.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                            nullptr);
        if (o.rc != SQLITE_OK) return fail("set up the journal");
        o.rc = sqlite3_exec(o.db, kSchema, nullptr, nullptr, nullptr);
        if (o.rc != SQLITE_OK) return fail("create the tables");
    }
    Step check(o.db, "PRAGMA quick_check");
    o.rc = check.rc;
    if (o.rc == SQLITE_OK) {
        o.rc = sqlite3_step(check.s);
        if (o.rc == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
            if (!t || std::string_view(t) != "ok") {
                // quick_check reports damage as a result row while the step itself succeeds, so
                // the code is set by hand for isDamage() to recognise.
                o.rc = SQLITE_CORRUPT;
                o.why = std::string("integrity check: ") + (t ? t : "?");
                // The check statement is still alive here; close_v2 defers the real close until
                // its destructor has finalized it.
                sqlite3_close_v2(o.db);
                o.db = nullptr;
                return o;
            }
            o.rc = SQLITE_OK;
        }
    }
    if (o.rc != SQLITE_OK && o.rc != SQLITE_DONE) return fail("check the file");
    o.rc = SQLITE_OK;
    return o;
}

// Renames within the same folder and returns the new path, or an empty path with error filled in.
// If the name is taken, -2, -3 and so on are tried.
fs::path moveAside(const fs::path& file, std::string& error) {
    const std::string stem = file.filename().string() + ".corrupt-" + utcStamp();
    fs::path dest = file.parent_path() / stem;
    std::error_code ec;
    for (int n = 2; fs::exists(dest, ec); ++n) dest = file.parent_path() / (stem + "-" + std::to_string(n));
    fs::rename(file, dest, ec);
    if (ec) {
        error = "cannot move it to " + dest.string() + ": " + ec.message();
        return {};
    }
    // SQLite finds these side files by the database's name, so leftovers would be paired with the
    // new database made at the old path.
    for (const char* side : {"-wal", "-shm"}) {
        fs::path from = file.string() + side;
        if (fs::exists(from, ec)) fs::rename(from, dest.string() + side, ec);
    }
    return dest;
}

}  // namespace

std::unique_ptr<SqliteEventQueue> SqliteEventQueue::open(const fs::path& file, std::string& why,
                                                         size_t bound) {
    std::unique_ptr<SqliteEventQueue> q(new SqliteEventQueue());
    q->file_ = file;
    q->bound_ = bound;
    Opened o = tryOpen(file, false);
    if (!o.db && isDamage(o.rc)) {
        std::string error;
        q->movedAside_ = moveAside(file, error);
        if (q->movedAside_.empty()) {
            why = "the event queue " + file.string() + " is damaged (" + o.why + ") and " + error;
            logError("%s", why.c_str());
            return nullptr;
        }
        logWarn("the event queue %s was damaged (%s); moved it to %s and started a new one", file.c_str(),
                o.why.c_str(), q->movedAside_.c_str());
        // One retry only: if the fresh file cannot be opened either, the test below reports it.
        o = tryOpen(file, false);
    }
    if (!o.db) {
        why = "cannot open the event queue " + file.string() + ": " + o.why;
        logError("%s", why.c_str());
        return nullptr;
    }
    // From here q owns the connection, so an early return closes it through the destructor.
    q->db_ = o.db;
    if (sqlite3_prepare_v3(q->db_, "INSERT INTO events(service, name, time) VALUES(?, ?, ?)", -1,
                           SQLITE_PREPARE_PERSISTENT, &q->insert_, nullptr) != SQLITE_OK) {
        why = std::string("cannot prepare the event queue: ") + sqlite3_errmsg(q->db_);
        logError("%s", why.c_str());
        return nullptr;
    }
    {
        // Counted once; afterwards inserts, trims and acknowledgements adjust count_, so
        // trimLocked() needs no query to test the bound.
        Step count(q->db_, "SELECT COUNT(*) FROM events");
        if (count.rc == SQLITE_OK && sqlite3_step(count.s) == SQLITE_ROW)
            q->count_ = static_cast<size_t>(sqlite3_column_int64(count.s, 0));
        Step meta(q->db_, "SELECT key, value FROM meta");
        while (meta.rc == SQLITE_OK && sqlite3_step(meta.s) == SQLITE_ROW) {
            std::string_view key = reinterpret_cast<const char*>(sqlite3_column_text(meta.s, 0));
            if (key == "dropped") q->dropped_ = sqlite3_column_int64(meta.s, 1);
            // The column is untyped, and column_text gives null for a NULL value, which must not
            // be assigned to a string.
            if (key == "install" && sqlite3_column_type(meta.s, 1) == SQLITE_TEXT)
                q->installId_ = reinterpret_cast<const char*>(sqlite3_column_text(meta.s, 1));
        }
    }
    // A new database starts seq at 1 again, so it also needs an id of its own to keep the pair
    // unique.
    if (q->installId_.empty()) {
        q->installId_ = randomId();
        Step put(q->db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('install', ?)");
        sqlite3_bind_text(put.s, 1, q->installId_.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(put.s);
    }
    {
        // Must be read before the first fold, or lines already in the table would be inserted
        // again.
        Step meta(q->db_, "SELECT value FROM meta WHERE key = 'folded'");
        if (meta.rc == SQLITE_OK && sqlite3_step(meta.s) == SQLITE_ROW)
            q->folded_ = sqlite3_column_int64(meta.s, 0);
    }
    const std::string pending = file.string() + ".pending";
    // O_APPEND sends each write to the end of the file, wherever the lseek calls in folding leave
    // the offset.
    q->journalFd_ = ::open(pending.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (q->journalFd_ < 0)
        logWarn("event queue: cannot open %s; events go straight to the database", pending.c_str());
    if (q->journalFd_ >= 0) {
        std::lock_guard lock(q->mutex_);
        q->foldLocked();  // what the previous run appended and did not fold
        // A line cut short by a kill inside write() would run into the next append.
        if (::lseek(q->journalFd_, 0, SEEK_END) > q->folded_ && ::ftruncate(q->journalFd_, q->folded_) == 0)
            logWarn("event queue: dropped a cut-off line at the end of %s", pending.c_str());
    }
    // Started last, since the thread uses the connection, the insert statement and the offset set
    // up above.
    q->startFolder();
    return q;
}

// Leaves journalFd_ at -1 and insert_ null, so folding does nothing, append() returns false, and
// the count covers database rows only.
std::unique_ptr<SqliteEventQueue> SqliteEventQueue::openForReading(const fs::path& file, std::string& why) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        why = "there is no event queue at " + file.string();
        return nullptr;
    }
    Opened o = tryOpen(file, true);
    if (!o.db) {
        why = "cannot read the event queue " + file.string() + ": " + o.why;
        return nullptr;
    }
    std::unique_ptr<SqliteEventQueue> q(new SqliteEventQueue());
    q->file_ = file;
    q->db_ = o.db;
    Step count(q->db_, "SELECT COUNT(*) FROM events");
    if (count.rc == SQLITE_OK && sqlite3_step(count.s) == SQLITE_ROW)
        q->count_ = static_cast<size_t>(sqlite3_column_int64(count.s, 0));
    Step meta(q->db_, "SELECT value FROM meta WHERE key = 'dropped'");
    if (meta.rc == SQLITE_OK && sqlite3_step(meta.s) == SQLITE_ROW)
        q->dropped_ = sqlite3_column_int64(meta.s, 0);
    return q;
}

// Stops and joins the folder before closing what it uses. The thread leaves its loop without
// folding, so the last fold is made here, while insert_ and db_ still exist.
SqliteEventQueue::~SqliteEventQueue() {
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_, so it cannot fall between the folder's test of the flag and its going
        // to sleep.
        stopping_ = true;
    }
    folderWake_.notify_all();
    if (folder_.joinable()) folder_.join();
    if (journalFd_ >= 0) {
        std::lock_guard lock(mutex_);
        foldLocked();
        ::close(journalFd_);
    }
    sqlite3_finalize(insert_);
    sqlite3_close_v2(db_);
}

// Without a pending file there is nothing to fold and no thread. The thread holds mutex_ except
// while waiting, which is how it may call foldLocked().
void SqliteEventQueue::startFolder() {
    if (journalFd_ < 0) return;
    folder_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // Appends notify without taking mutex_, so a wake-up can slip past; the
            // time limit bounds how long such an event waits in the pending file.
            folderWake_.wait_for(lock, std::chrono::milliseconds(200), [&] {
                std::lock_guard j(journalMutex_);
                return stopping_ || journalPending_ > 0;
            });
            if (stopping_) break;
            foldLocked();
        }
    });
}

void SqliteEventQueue::fold() {
    std::lock_guard lock(mutex_);
    foldLocked();
}

// Reads the pending file from folded_ to its end, inserts the whole lines and stores the new
// offset in one transaction. Appends may go on meanwhile, since journalMutex_ is held only briefly
// at the start and again at the end.
void SqliteEventQueue::foldLocked() {
    if (journalFd_ < 0 || !db_) return;
    size_t taken = 0;
    off_t end = 0;
    {
        std::lock_guard j(journalMutex_);
        // Length and line count are taken under one lock, so they describe the same moment; lines
        // appended later stay counted in journalPending_.
        end = ::lseek(journalFd_, 0, SEEK_END);
        taken = journalPending_;
    }
    if (end < folded_) folded_ = 0;  // truncated after a fold whose offset was not reset
    if (end == folded_) {
        std::lock_guard j(journalMutex_);
        // The counter is lowered even with nothing to read, because a non-zero value would make
        // the folder's wait return at once, over and over.
        journalPending_ -= std::min(journalPending_, taken);
        return;
    }
    std::string text(static_cast<size_t>(end - folded_), '\0');
    const ssize_t got = ::pread(journalFd_, text.data(), text.size(), folded_);
    if (got <= 0) return;
    text.resize(static_cast<size_t>(got));
    // Whole lines only: a torn last line (a kill inside write) is left for a later fold.
    const size_t lastNewline = text.rfind('\n');
    if (lastNewline == std::string::npos) return;
    // If 10 bytes were read and the last newline is at index 6, 7 are kept and folded_ later moves
    // on by 7; the other 3 are read again next time.
    text.resize(lastNewline + 1);
    exec("BEGIN");
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        std::string_view line(text.data() + start, nl - start);
        start = nl + 1;
        // In "17", tab, "ads", tab, "shown", t1 is 2 and t2 is 6, so the service is the 3
        // characters from 3 and the name starts at 7. With no tab, t1 + 1 wraps to 0 and the
        // second search finds nothing either.
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        if (t1 == std::string_view::npos || t2 == std::string_view::npos) continue;  // not ours: skipped
        // strtoll needs a terminated string, which a view into text is not, so the digits are
        // copied.
        const int64_t timeMs = std::strtoll(std::string(line.substr(0, t1)).c_str(), nullptr, 10);
        insertLocked(line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1), timeMs);
    }
    trimLocked();
    // Counts the bytes of skipped lines too, so a malformed line is passed once and not met at
    // every fold.
    const int64_t newFolded = folded_ + static_cast<int64_t>(text.size());
    Step put(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('folded', ?)");
    sqlite3_bind_int64(put.s, 1, newFolded);
    sqlite3_step(put.s);
    if (!exec("COMMIT")) {
        exec("ROLLBACK");
        logFailure("move pending events into the queue");
        return;
    }
    // Moved only after a successful commit; after a rollback the old offset stands and the same
    // lines are read again.
    folded_ = newFolded;
    // Held to the end of the function: an append landing between the length test and ftruncate
    // would be wiped out.
    std::lock_guard j(journalMutex_);
    journalPending_ -= std::min(journalPending_, taken);
    // Start the pending file afresh once it is all folded and has grown a little.
    if (folded_ >= 64 * 1024 && ::lseek(journalFd_, 0, SEEK_END) == folded_ &&
        ::ftruncate(journalFd_, 0) == 0) {
        folded_ = 0;
        exec("INSERT OR REPLACE INTO meta(key, value) VALUES('folded', 0)");
    }
}

// Logs the first failure of this object only, since nothing clears the flag, so a lasting fault
// does not fill the log.
void SqliteEventQueue::logFailure(const char* what) const {
    if (reportedFailure_) return;
    reportedFailure_ = true;
    logError("event queue %s: cannot %s: %s", file_.c_str(), what, sqlite3_errmsg(db_));
}

bool SqliteEventQueue::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Takes the pending file when it can and the database otherwise: when the file is not open, the
// text is long or write() fails. Returns false when the event is refused or cannot be stored.
bool SqliteEventQueue::append(std::string_view service, std::string_view name, int64_t timeMs) {
    for (std::string_view part : {service, name})
        for (unsigned char c : part)
            if (c < 0x20) return false;  // a tab or newline would break the pending file's lines
    // The limit makes the line fit the buffer: at most 399 bytes of text, 20 for the time, two
    // tabs, a newline and the terminator make 423 of 512.
    if (journalFd_ >= 0 && service.size() + name.size() < 400) {
        char line[512];
        const int n = std::snprintf(line, sizeof line, "%lld\t%.*s\t%.*s\n", static_cast<long long>(timeMs),
                                    static_cast<int>(service.size()), service.data(),
                                    static_cast<int>(name.size()), name.data());
        {
            std::lock_guard j(journalMutex_);
            // One write of the whole line: appended in one piece, so it is in the file
            // or not at all when the process dies.
            if (::write(journalFd_, line, static_cast<size_t>(n)) == n) {
                ++journalPending_;
                folderWake_.notify_one();
                return true;
            }
        }
        logFailure("write the pending events file");
    }
    // journalMutex_ is released by now. Folding takes mutex_ and then journalMutex_, so taking
    // them the other way round could deadlock.
    std::lock_guard lock(mutex_);
    if (!insertLocked(service, name, timeMs)) return false;
    trimLocked();
    return true;
}

// Needs mutex_, because the one prepared statement is shared. Within foldLocked() the row joins
// the open transaction; called from append() it commits by itself.
bool SqliteEventQueue::insertLocked(std::string_view service, std::string_view name, int64_t timeMs) {
    if (!insert_) return false;
    sqlite3_reset(insert_);
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying; they need to last only
    // until the step, and the bindings are cleared after it.
    sqlite3_bind_text(insert_, 1, service.data(), static_cast<int>(service.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 3, timeMs);
    const int rc = sqlite3_step(insert_);
    sqlite3_clear_bindings(insert_);
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE) {
        logFailure("store an event");
        return false;
    }
    ++count_;
    return true;
}

void SqliteEventQueue::trimLocked() {
    if (count_ > bound_) {
        // Trim in batches so a full queue does not pay a delete on every append.
        const size_t excess = count_ - bound_ + bound_ / 10;
        Step del(db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?)");
        sqlite3_bind_int64(del.s, 1, static_cast<sqlite3_int64>(excess));
        if (sqlite3_step(del.s) == SQLITE_DONE) {
            // Read before the next statement runs, which would replace the number of changed rows.
            const auto gone = static_cast<size_t>(sqlite3_changes(db_));
            count_ -= gone;
            dropped_ += static_cast<int64_t>(gone);
            // Stored in the file so that the total of dropped events carries over to the next run.
            Step put(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('dropped', ?)");
            sqlite3_bind_int64(put.s, 1, dropped_);
            sqlite3_step(put.s);
        }
    }
}

// Returns the oldest events first and leaves them in the queue; they go when acknowledge() is
// given their seq. Folding alters members, hence the cast in a const method.
std::vector<QueuedEvent> SqliteEventQueue::peek(size_t limit) const {
    std::lock_guard lock(mutex_);
    const_cast<SqliteEventQueue*>(this)->foldLocked();
    std::vector<QueuedEvent> out;
    Step s(db_, "SELECT seq, service, name, time FROM events ORDER BY seq LIMIT ?");
    if (s.rc != SQLITE_OK) return out;
    // A limit too large for a signed 64-bit number turns negative, which SQLite takes as no limit.
    sqlite3_bind_int64(s.s, 1, static_cast<sqlite3_int64>(limit));
    while (sqlite3_step(s.s) == SQLITE_ROW) {
        auto text = [&](int col) {
            // The column text is valid only until the next step, so it is copied.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.s, col));
            return std::string(t ? t : "");
        };
        out.push_back({sqlite3_column_int64(s.s, 0), text(1), text(2), sqlite3_column_int64(s.s, 3)});
    }
    return out;
}

// Removes everything up to and including seq: with 3, 4 and 5 queued, acknowledge(4) leaves 5.
// Lines still pending have no seq yet and will get a higher one, so a late call cannot remove
// them.
void SqliteEventQueue::acknowledge(int64_t seq) {
    std::lock_guard lock(mutex_);
    Step del(db_, "DELETE FROM events WHERE seq <= ?");
    sqlite3_bind_int64(del.s, 1, seq);
    if (sqlite3_step(del.s) != SQLITE_DONE) {
        logFailure("remove sent events");
        return;
    }
    const auto gone = static_cast<size_t>(sqlite3_changes(db_));
    // Clamped at zero, as an unsigned count would wrap round to a huge one.
    count_ = gone > count_ ? 0 : count_ - gone;
}

size_t SqliteEventQueue::size() const {
    std::lock_guard lock(mutex_);
    const_cast<SqliteEventQueue*>(this)->foldLocked();
    return count_;
}

int64_t SqliteEventQueue::dropped() const {
    std::lock_guard lock(mutex_);
    // Folding can trim the table and so raise the number.
    const_cast<SqliteEventQueue*>(this)->foldLocked();
    return dropped_;
}

void SqliteEventQueue::clear() {
    std::lock_guard lock(mutex_);
    // Pending lines are folded first, or they would turn up in the queue after the delete. The
    // dropped total and the install id stay.
    foldLocked();
    if (exec("DELETE FROM events"))
        count_ = 0;
    else
        logFailure("clear the queue");
}

}  // namespace bp
