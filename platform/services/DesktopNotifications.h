// Local notifications on a Linux desktop. The schedule is kept in a small JSON file
// under the data directory; where the desktop offers a per-user scheduler (a systemd
// user manager), each scheduled notification also gets a user timer that runs the
// game's own --remind entry at its time, so the reminder comes while the game is not
// running. Without one the schedule is kept and the attempt logged. Delivery itself
// goes through the desktop's notification service (DesktopNotify).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services/LocalNotifications.h"

namespace bp {

class CommandRunner;

struct DesktopNotificationsDesc {
    std::filesystem::path storeFile;  // reminders.json under the data directory
    // The user scheduler: where unit files go and how systemctl is run. A null runner
    // means there is none (the schedule is only kept).
    std::filesystem::path unitDir;
    CommandRunner* runner = nullptr;
    std::string executable;  // the game, as the timer runs it
    std::string dataDir;     // passed to --remind
};

class DesktopNotifications : public LocalNotifications {
  public:
    explicit DesktopNotifications(DesktopNotificationsDesc desc);

    void registerChannel(const NotificationChannel& channel) override;
    void schedule(const LocalNotification& n, std::string_view channelId, std::string_view identity) override;
    void cancel(std::string_view identity) override;
    std::vector<ScheduledNotification> scheduled() const override { return scheduled_; }
    std::vector<NotificationChannel> channels() const override { return channels_; }

    // The unit name a notification's timer has ("busparking-<identity>-<data dir hash>").
    std::string unitName(std::string_view identity) const;
    bool hasScheduler() const { return desc_.runner != nullptr; }

    // The timer file's text for `n`, or nullopt when a path cannot be written safely
    // into a unit file (control characters).
    std::optional<std::string> timerUnit(const LocalNotification& n) const;
    std::optional<std::string> serviceUnit() const;

    // The notifications due at `now` (fire time reached), each moved to its next time;
    // the store is saved. What --remind shows.
    std::vector<ScheduledNotification> takeDue(int64_t now);

    // Reads a store file; problems are logged and give an empty schedule.
    static void load(const std::filesystem::path& file, std::vector<NotificationChannel>& channels,
                     std::vector<ScheduledNotification>& scheduled);

  private:
    void save() const;
    void installTimer(const ScheduledNotification& s);
    void removeTimer(std::string_view identity);

    DesktopNotificationsDesc desc_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> scheduled_;
};

// Quotes one argument for a systemd ExecStart= line.
std::string systemdQuote(std::string_view arg);

}  // namespace bp
