// The engine log: one process-wide sink that every layer writes to.
// It can be switched off as a whole (the game's log switch does that); lines are
// also kept in a short buffer so automation dumps can report "log since last dump".
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

// Debug lines (other libraries' chatter) go to the log file and the dump, never to the terminal.
enum class LogLevel { Info, Warning, Error, Debug };

class Log {
  public:
    static Log& get();

    void write(LogLevel level, std::string_view text);
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warn(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void debug(std::string_view text) { write(LogLevel::Debug, text); }

    // Off means nothing is printed, buffered or passed to listeners.
    void setEnabled(bool on);
    bool enabled() const;

    // Whether lines go to standard error as well (on by default; tests turn it off).
    void setEcho(bool on);
    // Appends every line to this file as well (the game's log under its data directory);
    // an empty path closes it. False when the file cannot be opened.
    bool setFile(const std::string& path);

    // Lines written since the previous call, oldest first (bounded to the last 2000).
    std::vector<std::string> takeRecent();
    // All lines written since start or the last clearRecent, without consuming them.
    std::vector<std::string> peekRecent() const;
    void clearRecent();

  private:
    Log() = default;
    mutable std::mutex mutex_;
    bool enabled_ = true;
    bool echo_ = true;
    std::vector<std::string> recent_;
    std::FILE* file_ = nullptr;
};

// printf-style helpers so call sites stay one line.
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bp
