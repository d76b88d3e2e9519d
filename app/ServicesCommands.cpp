/*
 * Answers service requests from the command line using files in the data directory, with text on
 * the given stream and an exit status as the result. The event listing reads events.db, while both
 * reminder commands work on reminders.json. Listing reminders only describes them; remindIfDue
 * takes the due ones out of the store and shows them on the desktop.
 */
#include "app/ServicesCommands.h"

#include <ctime>
#include <ostream>

#include "app/host/ServicesPart.h"
#include "core/Log.h"
#include "services/DesktopNotifications.h"
#include "services/DesktopNotify.h"
#include "services/SqliteEventQueue.h"

namespace {

// Takes milliseconds; the division drops the fraction, so 1999 prints as 1970-01-01T00:00:01Z.
std::string utc(int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Takes whole seconds, unlike utc(), and prints the machine's own time zone with its name.
std::string localTime(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %Z", &tm);
    return buf;
}

}  // namespace

int printEventQueue(const std::filesystem::path& dataDir, std::ostream& out) {
    const auto file = dataDir / "events.db";
    std::string why;
    auto queue = bp::SqliteEventQueue::openForReading(file, why);
    if (!queue) {
        std::error_code ec;
        // No file yet is a normal state and gives status 0; a file that exists but cannot be
        // opened gives the reason and status 1.
        if (!std::filesystem::exists(file, ec)) {
            out << "no events queued (" << file.string() << " does not exist yet)\n";
            return 0;
        }
        out << why << "\n";
        return 1;
    }
    const auto events = queue->peek(queue->size());
    for (const auto& e : events)
        out << e.seq << "\t" << utc(e.timeMs) << "\t" << e.service << "\t" << e.name << "\n";
    out << events.size() << " events queued in " << file.string() << ", " << queue->dropped()
        << " dropped over the bound\n";
    return 0;
}

int printReminders(const std::filesystem::path& dataDir, std::ostream& out) {
    std::vector<bp::NotificationChannel> channels;
    std::vector<bp::ScheduledNotification> scheduled;
    bp::DesktopNotifications::load(dataDir / "reminders.json", channels, scheduled);
    bp::DesktopNotificationsDesc desc;
    desc.dataDir = dataDir.string();
    // Built only for unitName(), so the timer names looked up here follow the class's own naming.
    const bp::DesktopNotifications names(desc);
    const auto unitDir = host::userTimerDirectory();
    for (const auto& s : scheduled) {
        const auto& n = s.notification;
        out << s.identity << " on " << s.channel << ": \"" << n.title << "\" / \"" << n.text << "\"\n"
            << "  next " << localTime(n.fireTime);
        // Seconds to hours: 86400 prints as 24 h.
        if (n.repeatSeconds > 0) out << ", then every " << n.repeatSeconds / 3600 << " h";
        std::error_code ec;
        const std::string unit = names.unitName(s.identity) + ".timer";
        // unitDir is tested before it is dereferenced; without a timer directory each reminder is
        // listed as kept here.
        if (unitDir && std::filesystem::exists(*unitDir / unit, ec))
            out << "\n  delivered by the systemd user timer " << unit << "\n";
        else
            out << "\n  kept here; busparking --remind shows it when due (no per-user scheduler)\n";
    }
    out << scheduled.size() << " reminders scheduled\n";
    return 0;
}

int remindIfDue(const std::filesystem::path& dataDir, std::ostream& out) {
    bp::DesktopNotificationsDesc desc;
    desc.storeFile = dataDir / "reminders.json";
    desc.dataDir = dataDir.string();
    bp::DesktopNotifications store(desc);
    // The channel pointers below point into this copy, so it has to outlive the loop.
    const auto channels = store.channels();
    // Due reminders are taken before any is shown; one that cannot be shown is logged and counted,
    // and the loop goes on to the next.
    const auto due = store.takeDue(static_cast<int64_t>(std::time(nullptr)));
    int failures = 0;
    for (const auto& s : due) {
        // Stays null when no channel has the reminder's id.
        const bp::NotificationChannel* channel = nullptr;
        for (const auto& c : channels)
            if (c.id == s.channel) channel = &c;
        std::string why;
        if (bp::showDesktopNotification(s.notification, channel, dataDir / "icons", why)) {
            out << "shown: " << s.notification.title << "\n";
        } else {
            ++failures;
            bp::logWarn("reminders: could not show \"%s\": %s", s.notification.title.c_str(), why.c_str());
        }
    }
    if (due.empty()) out << "no reminder is due\n";
    // One failure is enough for status 1, even if other reminders were shown.
    return failures ? 1 : 0;
}
