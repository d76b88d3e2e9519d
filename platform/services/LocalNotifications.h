// The device's local notification service: channels, and repeating notifications
// scheduled under an identity. Scheduling under an identity that is already scheduled
// replaces it, so a caller that always uses one identity has at most one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

struct NotificationChannel {
    std::string id;
    std::string name;
    int importance = 3;  // none 0, low 2, default 3, high 4
    std::string description;
};

struct LocalNotification {
    std::string title;
    std::string text;
    int64_t fireTime = 0;       // seconds since the epoch
    int64_t repeatSeconds = 0;  // 0: once
    std::string smallIcon;
    std::string largeIcon;
};

struct ScheduledNotification {
    std::string identity;
    std::string channel;
    LocalNotification notification;
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    // Schedules `n` on `channelId` under `identity`, replacing what that identity held.
    virtual void schedule(const LocalNotification& n, std::string_view channelId,
                          std::string_view identity) = 0;
    virtual void cancel(std::string_view identity) = 0;
    virtual std::vector<ScheduledNotification> scheduled() const = 0;
    virtual std::vector<NotificationChannel> channels() const = 0;
};

// Keeps everything in memory: headless runs and tests.
class MemoryNotifications : public LocalNotifications {
  public:
    void registerChannel(const NotificationChannel& channel) override;
    void schedule(const LocalNotification& n, std::string_view channelId, std::string_view identity) override;
    void cancel(std::string_view identity) override;
    std::vector<ScheduledNotification> scheduled() const override { return scheduled_; }
    std::vector<NotificationChannel> channels() const override { return channels_; }

  private:
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> scheduled_;
};

}  // namespace bp
