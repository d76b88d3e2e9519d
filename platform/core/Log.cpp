/*
 * Sends each message to up to three places: stderr, an optional file and an in-memory list of
 * recent lines. The printf-style functions format into a fixed buffer and pass the result to
 * write, which adds the level prefix. One mutex guards the switches, the file and the list, so
 * lines from different threads do not mix.
 */
#include "core/Log.h"

#include <cstdio>

namespace bp {

Log& Log::get() {
    static Log instance;
    return instance;
}

// When disabled, messages of every level are dropped, errors included. Debug lines skip stderr but
// still reach the file and the recent list.
void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (!enabled_) return;
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                         : level == LogLevel::Debug   ? "debug: "
                                                      : "";
    std::string line = std::string(prefix) + std::string(text);
    if (echo_ && level != LogLevel::Debug) std::fprintf(stderr, "%s\n", line.c_str());
    if (file_) {
        std::fprintf(file_, "%s\n", line.c_str());
        // Flushed per line so that what was logged just before a crash is already out of the
        // process.
        std::fflush(file_);
    }
    // Drops the oldest 1000 in one go, so the costly shift is rare: at 2000 lines the list shrinks
    // to 1000, then grows to 1001.
    if (recent_.size() >= 2000) recent_.erase(recent_.begin(), recent_.begin() + 1000);
    recent_.push_back(std::move(line));
}

void Log::setEnabled(bool on) {
    std::lock_guard lock(mutex_);
    enabled_ = on;
}

bool Log::enabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

// The old file is closed first, so a failed open returns false and leaves file output off. An
// empty path turns it off and counts as success.
bool Log::setFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    return path.empty() || file_ != nullptr;
}

void Log::setEcho(bool on) {
    std::lock_guard lock(mutex_);
    echo_ = on;
}

std::vector<std::string> Log::takeRecent() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.swap(recent_);
    return out;
}

std::vector<std::string> Log::peekRecent() const {
    std::lock_guard lock(mutex_);
    return recent_;
}

void Log::clearRecent() {
    std::lock_guard lock(mutex_);
    recent_.clear();
}

namespace {
void vwrite(LogLevel level, const char* fmt, va_list ap) {
    // Longer messages are cut to 2047 characters plus the terminator.
    char buf[2048];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    Log::get().write(level, buf);
}
}  // namespace

void logInfo(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vwrite(LogLevel::Info, fmt, ap);
    va_end(ap);
}
void logWarn(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vwrite(LogLevel::Warning, fmt, ap);
    va_end(ap);
}
void logError(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vwrite(LogLevel::Error, fmt, ap);
    va_end(ap);
}

void logDebug(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vwrite(LogLevel::Debug, fmt, ap);
    va_end(ap);
}

}  // namespace bp
