/*
 * Keeps two opt-out flags and passes each change on to the service concerned. The keys hold the
 * opposite of the choice, so a missing key or store counts as on. Apply rereads the store, so the
 * analytics flag must be written before it is called.
 */
#include "pkg/services/ServicesSettings.h"

#include <chrono>

#include "core/World.h"
#include "pkg/services/NotificationManager.h"
#include "prefs/PrefStore.h"
#include "services/EventServices.h"
#include "services/LocalNotifications.h"

namespace TarvoPkg {

namespace {
bool flagOff(const bp::World& world, const char* key) {
    // Just the value 1 means off; another number leaves the service on.
    const auto* prefs = world.service<bp::PrefStore>();
    return prefs && prefs->getInt(key, 0) == 1;
}
}  // namespace

bool ServicesSettings::AnalyticsEnabled(const bp::World& world) {
    return !flagOff(world, kAnalyticsOffKey);
}

void ServicesSettings::SetAnalyticsEnabled(bp::World& world, bool on) {
    if (auto* prefs = world.service<bp::PrefStore>()) prefs->setInt(kAnalyticsOffKey, on ? 0 : 1);
    Apply(world);
}

bool ServicesSettings::ReminderEnabled(const bp::World& world) {
    return !flagOff(world, kReminderOffKey);
}

void ServicesSettings::SetReminderEnabled(bp::World& world, bool on) {
    if (auto* prefs = world.service<bp::PrefStore>()) prefs->setInt(kReminderOffKey, on ? 0 : 1);
    auto* service = world.service<bp::LocalNotifications>();
    // The choice is already stored, and NotificationManager reads it when it starts.
    if (!service) return;
    if (!on) {
        service->cancel(NotificationManager::kIdentity);
        return;
    }
    service->registerChannel(NotificationManager::Channel());
    // The first reminder counts from this moment: switched on at 18:00, it comes at 18:00
    // tomorrow.
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    service->schedule(NotificationManager::Reminder(static_cast<int64_t>(now)),
                      NotificationManager::kChannelId, NotificationManager::kIdentity);
}

void ServicesSettings::Apply(bp::World& world) {
    if (auto* events = world.service<bp::EventServices>()) events->setCollecting(AnalyticsEnabled(world));
}

}  // namespace TarvoPkg
