// Schedules the daily reminder that invites the player back: first one day after the
// component starts, then every 24 hours. It is always scheduled under one identity,
// so however many times the game starts there is one reminder, not one per start.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/Component.h"
#include "services/LocalNotifications.h"

class NotificationManager : public bp::Component {
    BP_COMPONENT(NotificationManager)
  public:
    static constexpr const char* kChannelId = "channel_id";
    static constexpr const char* kIdentity = "daily_reminder";

    void Start() override;

    static bp::NotificationChannel Channel();
    // The reminder for a component started at `now` (seconds since the epoch).
    static bp::LocalNotification Reminder(int64_t now);
    // The same local time of day on the next calendar day (daylight-saving changes
    // keep the clock time, not the 24 hours).
    static int64_t NextDaySameTime(int64_t now);
};
