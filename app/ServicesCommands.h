// The command-line entries of the services that run instead of the game:
// --events (the analytics queue), --notifications (what is scheduled), --remind (the
// per-user scheduler's entry: shows the reminder when it is due).
#pragma once

#include <filesystem>
#include <iosfwd>

// Each returns the process's exit status.
int printEventQueue(const std::filesystem::path& dataDir, std::ostream& out);
int printReminders(const std::filesystem::path& dataDir, std::ostream& out);
// Shows each reminder whose time has come and moves it to its next time.
int remindIfDue(const std::filesystem::path& dataDir, std::ostream& out);
