/*
 * Builds the reminder and its channel as plain values and, at start, either schedules them or
 * cancels the reminder if the player turned it off. ServicesSettings uses the same builders when
 * that choice changes.
 */
#include "pkg/services/NotificationManager.h"

#include <chrono>

#include "core/World.h"
#include "pkg/services/ServicesSettings.h"

bp::NotificationChannel NotificationManager::Channel() {
    return {.id = kChannelId,
            .name = "Notifications Channel",
            .importance = 3,
            .description = "Reminder notifications"};
}

int64_t NotificationManager::NextDaySameTime(int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The day may run past the month's end; mktime normalises it, so 32 January becomes 1
    // February.
    local.tm_mday += 1;
    // -1 makes mktime work out daylight saving for the new day; today's flag could shift the hour.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

bp::LocalNotification NotificationManager::Reminder(int64_t now) {
    return {.title = "New Car Parking Environment is Ready!",
            .text = "Drive Be Careful While Driving in Velmora",
            .fireTime = NextDaySameTime(now),
            .repeatSeconds = 24 * 60 * 60,
            .smallIcon = "icon_1",
            .largeIcon = "icon_0"};
}

void NotificationManager::Start() {
    auto* service = world().service<bp::LocalNotifications>();
    if (!service) return;
    if (!TarvoPkg::ServicesSettings::ReminderEnabled(world())) {
        service->cancel(kIdentity);
        return;
    }
    service->registerChannel(Channel());
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    service->schedule(Reminder(static_cast<int64_t>(now)), kChannelId, kIdentity);
}
