// The services as a host part: the analytics fake tests plug in, and what closing takes away.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/host/Host.h"
#include "app/host/ServicesPart.h"
#include "core/Log.h"
#include "services/AnalyticsService.h"
#include "services/LocalNotifications.h"

namespace {

TEST(ServicesPart, AHostWithTheFakeRecordsEventsAndForgetsThemWhenClosed) {
    bp::Log::get().setEcho(false);
    host::Host h;
    auto& services = h.add(std::make_unique<host::ServicesPart>());
    bp::logAnalyticsEvent(h.world(), "level_fail7");
    bp::sendCustomEvent(h.world(), "GameStart");
    EXPECT_EQ(services.takeSentEvents(), (std::vector<std::string>{"level_fail7", "GameStart"}));
    nlohmann::json dump;
    h.describe(dump);
    EXPECT_EQ(dump["eventQueue"]["queued"], 2);
    EXPECT_EQ(h->service<bp::InternetReachability>()->internetReachability(), 0);  // the fake is offline
    ASSERT_NE(h->service<bp::LocalNotifications>(), nullptr);
    h.close();
    EXPECT_EQ(h->service<bp::AnalyticsService>(), nullptr);
    bp::logAnalyticsEvent(h.world(), "after");  // dropped, no crash
}

}  // namespace
