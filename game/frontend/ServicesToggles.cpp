/*
 * Keeps two switches in step with ServicesSettings. Opening the panel and each tap both end in
 * refresh, which reads the settings anew, so no copy of the state is held here.
 */
#include "game/frontend/ServicesToggles.h"

#include "core/World.h"
#include "game/frontend/FrontendCalls.h"
#include "pkg/services/ServicesSettings.h"

using TarvoPkg::ServicesSettings;

void ServicesToggles::OnEnable() {
    refresh();
}

void ServicesToggles::remapRefs(const bp::CloneMap& map) {
    map.apply(analyticsOn);
    map.apply(analyticsOff);
    map.apply(reminderOn);
    map.apply(reminderOff);
}

void ServicesToggles::ToggleAnalytics() {
    frontend::buttonClick();
    ServicesSettings::SetAnalyticsEnabled(world(), !ServicesSettings::AnalyticsEnabled(world()));
    // Read back rather than assumed, so the faces show the setting as it now stands.
    refresh();
}

void ServicesToggles::ToggleReminder() {
    frontend::buttonClick();
    ServicesSettings::SetReminderEnabled(world(), !ServicesSettings::ReminderEnabled(world()));
    refresh();
}

void ServicesToggles::refresh() {
    const bool analytics = ServicesSettings::AnalyticsEnabled(world());
    const bool reminder = ServicesSettings::ReminderEnabled(world());
    // Both faces take the same value, once negated, so one is shown and the other hidden.
    frontend::show(analyticsOn, analytics, "analytics switch, on face");
    frontend::show(analyticsOff, !analytics, "analytics switch, off face");
    frontend::show(reminderOn, reminder, "reminder switch, on face");
    frontend::show(reminderOff, !reminder, "reminder switch, off face");
}
