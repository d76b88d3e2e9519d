/*
 * Builds the services a host offers its World and takes them down again. open() starts with the
 * event queue, since the event services and the uploader are both constructed on it, then provides
 * the bootstrap, reachability and notifications to the World as raw pointers and ends with crash
 * reports. The data directory decides between disk and memory, and the collector address decides
 * whether an uploader exists. close() withdraws the pointers before destroying what they point to.
 */
#include "app/host/ServicesPart.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/World.h"
#include "pkg/services/ServicesSettings.h"
#include "services/CollectorAddress.h"
#include "services/CommandRunner.h"
#include "services/CrashHandler.h"
#include "services/DesktopNotifications.h"
#include "services/DesktopReachability.h"
#include "services/EventServices.h"
#include "services/EventUploader.h"
#include "services/LocalNotifications.h"
#include "services/MemoryEventQueue.h"
#include "services/ServicesBootstrap.h"
#include "services/SqliteEventQueue.h"

namespace host {

std::optional<std::filesystem::path> userTimerDirectory() {
    // A running systemd user manager listens on $XDG_RUNTIME_DIR/systemd/private.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // With the error_code overload, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    if (!runtime || !*runtime ||
        !std::filesystem::exists(std::filesystem::path(runtime) / "systemd/private", ec))
        return std::nullopt;
    // XDG_CONFIG_HOME wins over HOME: "/tmp/cfg" gives /tmp/cfg/systemd/user, while HOME
    // "/home/me" alone gives /home/me/.config/systemd/user. An empty variable counts as unset.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "systemd/user";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config/systemd/user";
    return std::nullopt;
}

ServicesPart::ServicesPart(ServicesDesc desc) : desc_(std::move(desc)) {}
ServicesPart::~ServicesPart() = default;

void ServicesPart::open(Host& host) {
    bp::World& world = host.world();
    const ServicesDesc& desc = desc_;
    // Stays "memory" unless the database opens and supplies its own id; the uploader sends under
    // whichever is left here.
    std::string installId = "memory";
    // Turns false only when a database was wanted and failed to open. A run without a data
    // directory keeps it true.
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
    // Covers both the run without a data directory and the failed open, so queue_ is never null
    // from here on.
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
            // The callback keeps a raw pointer, so no event may be queued once close() has reset
            // uploader_.
            events_->setOnQueued([u = uploader_.get()] { u->wake(); });
        } else {
            bp::logError("the collector address \"%s\" is not usable: %s", desc.collector.c_str(),
                         why.c_str());
        }
    }

    bp::BootstrapDesc boot;
    // After a failed open the bootstrap gets null, even though queue_ holds the memory fallback
    // that events still go to.
    boot.queue = queueOpened ? queue_.get() : nullptr;
    if (!desc.dataDir.empty()) boot.crashDir = (desc.dataDir / "crashes").string();
    boot.collector = desc.collector;
    // The uploader is only constructed above; starting it is left to the bootstrap through this
    // callback.
    if (uploader_) boot.bringUp = [u = uploader_.get()] { u->start(); };
    bootstrap_ = std::make_unique<bp::ServicesBootstrap>(std::move(boot));
    world.provide<bp::ServiceBootstrap>(bootstrap_.get());

    if (desc.network == ServicesDesc::Network::Auto)
        reach_ = std::make_unique<bp::DesktopReachability>();
    else
        reach_ =
            std::make_unique<bp::FixedReachability>(desc.network == ServicesDesc::Network::Online ? 2 : 0);
    world.provide<bp::InternetReachability>(reach_.get());

    if (desc.dataDir.empty()) {
        notifications_ = std::make_unique<bp::MemoryNotifications>();
    } else {
        bp::DesktopNotificationsDesc nd;
        nd.storeFile = desc.dataDir / "reminders.json";
        nd.dataDir = desc.dataDir.string();
        std::error_code ec;
        // If the link cannot be read, the path comes back empty and open() carries on.
        nd.executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        // Without a user manager runner_ stays null, and the runner and unit directory keep their
        // defaults.
        if (auto unitDir = userTimerDirectory()) {
            runner_ = std::make_unique<bp::SpawnRunner>();
            nd.runner = runner_.get();
            nd.unitDir = *unitDir;
        }
        notifications_ = std::make_unique<bp::DesktopNotifications>(std::move(nd));
    }
    world.provide<bp::LocalNotifications>(notifications_.get());
    TarvoPkg::ServicesSettings::Apply(world);

    if (!desc.dataDir.empty()) reportCrashes(desc.dataDir);
}

void ServicesPart::reportCrashes(const std::filesystem::path& dataDir) {
    const auto dir = dataDir / "crashes";
    // Old reports are collected before the handler is armed, and each is logged through events_,
    // so open() must have built that first.
    for (const auto& report : bp::takeNewCrashReports(dir)) {
        bp::logWarn("the previous run crashed (%s); its report is %s",
                    report.signal.empty() ? "unknown signal" : report.signal.c_str(), report.file.c_str());
        events_->logEvent(kCrashEvent);
    }
    if (!bp::CrashHandler::install({.reportDir = dir, .logFile = dataDir / "busparking.log"}))
        bp::logWarn("crash reports are off: cannot use %s", dir.c_str());
}

void ServicesPart::close(Host& host) {
    bp::World& world = host.world();
    world.provide<bp::EngineAnalytics>(nullptr);
    world.provide<bp::AnalyticsService>(nullptr);
    world.provide<bp::EventServices>(nullptr);
    world.provide<bp::ServiceBootstrap>(nullptr);
    world.provide<bp::InternetReachability>(nullptr);
    world.provide<bp::LocalNotifications>(nullptr);
    bootstrap_.reset();  // joins a check still running (it may start the uploader)
    // The last events of the run go out now when the collector answers; otherwise next run.
    if (uploader_) uploader_->drain(std::chrono::seconds(1));
    // Destroyed after the bootstrap, whose bringUp callback points at it.
    uploader_.reset();
    notifications_.reset();
    // Outlives notifications_, which was handed a raw pointer to it.
    runner_.reset();
    reach_.reset();
    events_.reset();
    // Goes last because the event services and the uploader refer to it.
    queue_.reset();
}

std::vector<std::string> ServicesPart::takeSentEvents() {
    // Gives an empty list before open() and after close().
    return events_ ? events_->takeSent() : std::vector<std::string>{};
}

void ServicesPart::describe(nlohmann::json& dump) const {
    // Outside open() and close() the dump has no eventQueue key at all, rather than zeros.
    if (!queue_) return;
    dump["eventQueue"] = {{"queued", queue_->size()}, {"dropped", queue_->dropped()}};
}

}  // namespace host
