#include "app/GameServices.h"

#include "app/GameAutomationHost.h"
#include "core/World.h"
#include "pkg/services/ServicesSettings.h"
#include "services/DesktopReachability.h"
#include "services/EventServices.h"
#include "services/LocalNotifications.h"
#include "services/MemoryEventQueue.h"
#include "services/ServicesBootstrap.h"

GameServices::GameServices() = default;
GameServices::~GameServices() = default;

void GameServices::open(bp::World& world, const GameServicesDesc& desc) {
    queue_ = std::make_unique<bp::MemoryEventQueue>();
    events_ = std::make_unique<bp::EventServices>(*queue_);
    events_->install(world);
    bp::BootstrapDesc boot;
    boot.queue = queue_.get();
    if (!desc.dataDir.empty()) boot.crashDir = (desc.dataDir / "crashes").string();
    boot.collector = desc.collector;
    bootstrap_ = std::make_unique<bp::ServicesBootstrap>(std::move(boot));
    world.provide<bp::ServiceBootstrap>(bootstrap_.get());
    if (desc.offline)
        reach_ = std::make_unique<bp::FixedReachability>(0);
    else
        reach_ = std::make_unique<bp::DesktopReachability>();
    world.provide<bp::InternetReachability>(reach_.get());
    notifications_ = std::make_unique<bp::MemoryNotifications>();
    world.provide<bp::LocalNotifications>(notifications_.get());
    TarvoPkg::ServicesSettings::Apply(world);
}

void GameServices::close(bp::World& world) {
    world.provide<bp::EngineAnalytics>(nullptr);
    world.provide<bp::AnalyticsService>(nullptr);
    world.provide<bp::EventServices>(nullptr);
    world.provide<bp::ServiceBootstrap>(nullptr);
    world.provide<bp::InternetReachability>(nullptr);
    world.provide<bp::LocalNotifications>(nullptr);
    bootstrap_.reset();
    notifications_.reset();
    reach_.reset();
    events_.reset();
    queue_.reset();
}

void GameServices::addDumpFields(GameAutomationHost& host) {
    host.eventSource = [this] { return events_ ? events_->takeSent() : std::vector<std::string>{}; };
}
