/*
 * Builds the analytics, upload, bootstrap, connectivity and notification services for one run and
 * publishes them through the world. open() starts with the queue, because the event services and
 * the uploader are built on a reference to it, and the bootstrap gets a callback into the
 * uploader. close() first withdraws the services from the world, so that nobody can look up one
 * that is being destroyed, and then frees them.
 */
#include "app/GameServices.h"

#include "app/GameAutomationHost.h"
#include "core/Log.h"
#include "core/World.h"
#include "pkg/services/ServicesSettings.h"
#include "services/CollectorAddress.h"
#include "services/DesktopReachability.h"
#include "services/EventServices.h"
#include "services/EventUploader.h"
#include "services/LocalNotifications.h"
#include "services/MemoryEventQueue.h"
#include "services/ServicesBootstrap.h"
#include "services/SqliteEventQueue.h"

GameServices::GameServices() = default;
GameServices::~GameServices() = default;

void GameServices::open(bp::World& world, const GameServicesDesc& desc) {
    // Stays "memory" unless the queue on disk opens and supplies its own id.
    std::string installId = "memory";
    bool queueOpened = true;
    if (!desc.dataDir.empty()) {
        std::string why;
        auto durable = bp::SqliteEventQueue::open(desc.dataDir / "events.db", why);
        if (durable) {
            installId = durable->installId();
            queue_ = std::move(durable);
        } else {
            bp::logWarn("analytics events are kept in memory for this run");
            queueOpened = false;
        }
    }
    // Covers both ways to get here without a queue: no data directory was given, or the database
    // did not open.
    if (!queue_) queue_ = std::make_unique<bp::MemoryEventQueue>();
    events_ = std::make_unique<bp::EventServices>(*queue_);
    events_->install(world);

    if (!desc.collector.empty()) {
        std::string why;
        if (auto address = bp::parseCollectorAddress(desc.collector, why)) {
            bp::UploaderDesc up;
            up.address = *address;
            up.installId = installId;
            uploader_ = std::make_unique<bp::EventUploader>(*queue_, up);
            // The callback holds a bare pointer, so no event may be queued once close() has
            // destroyed the uploader.
            events_->setOnQueued([u = uploader_.get()] { u->wake(); });
        } else {
            bp::logError("the collector address \"%s\" is not usable: %s", desc.collector.c_str(),
                         why.c_str());
        }
    }

    bp::BootstrapDesc boot;
    // Null only when a database was wanted and failed to open. A memory queue chosen by an empty
    // dataDir is passed on like a durable one.
    boot.queue = queueOpened ? queue_.get() : nullptr;
    if (!desc.dataDir.empty()) boot.crashDir = (desc.dataDir / "crashes").string();
    boot.collector = desc.collector;
    // The uploader is not started here but handed over as a callback. Without a usable collector
    // address there is no uploader, and bringUp stays unset.
    if (uploader_) boot.bringUp = [u = uploader_.get()] { u->start(); };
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
    bootstrap_.reset();  // joins a check still running (it may start the uploader)
    uploader_.reset();
    notifications_.reset();
    reach_.reset();
    events_.reset();
    // Goes last, since the event services and the uploader refer to it.
    queue_.reset();
}

void GameServices::addDumpFields(GameAutomationHost& host) {
    // The lambda captures this, so the object must outlive the host's use of it. After close() it
    // yields an empty list.
    host.eventSource = [this] { return events_ ? events_->takeSent() : std::vector<std::string>{}; };
}
