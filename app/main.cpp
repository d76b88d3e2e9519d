// busparking: reads the command line, picks the backends (window or headless, sound
// card or silence, GL or null renderer), opens the player's store and runs the frame
// loop until the window closes, the script ends or the frame count is reached.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "app/DataDir.h"
#include "app/GameAds.h"
#include "app/GameAutomationHost.h"
#include "app/Options.h"
#include "app/ReplayRun.h"
#include "app/ServicesCommands.h"
#include "app/UiMapWriter.h"
#include "app/automation/ScriptRunner.h"
#include "app/host/Host.h"
#include "app/host/ServicesPart.h"
#include "core/Log.h"
#include "core/RunState.h"
#include "core/World.h"
#include "device/AppExit.h"
#include "device/UrlOpener.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelFile.h"
#include "game/levels/OpeningShot.h"
#include "game/sounds/LazyClips.h"
#include "game/state/GameStats.h"
#include "pkg/ads/AdSystem.h"
#include "scenes/AdObjects.h"
#include "scenes/GamePlayScene.h"
#include "scenes/GameScenes.h"
#include "scenes/LevelScene.h"
#include "scenes/StartScene.h"
#include "ui/UiSystem.h"

namespace {

constexpr int kDefaultFrameRate = 60;
constexpr int kUnseenFrameRate = 10;

// Without a display a screenshot still renders: SDL's offscreen driver goes through EGL.
void chooseVideoDriverForShots(const Options& o) {
    if (o.screenshot.empty() || !o.headless) return;
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl)) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

}  // namespace

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();  // for the launch-time log line
    // The run's statics start from their fresh values: one reset point for the game and the tests.
    bp::resetRunState();
    Options opt;
    if (auto err = parseOptions(std::vector<std::string>(argv + 1, argv + argc), opt)) {
        std::fprintf(stderr, "busparking: %s\n%s", err->c_str(), usageText());
        return 1;
    }
    if (opt.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    // A replay is checked before anything opens, and it plays on a store of its own
    // in memory: whatever it does, the player's progress is not touched.
    std::unique_ptr<ReplayRun> replayRun;
    if (!opt.replay.empty()) {
        replayRun = std::make_unique<ReplayRun>();
        if (!replayRun->load(opt.replay, scenes::levelDirectory())) {
            std::fprintf(stderr, "busparking: %s\n", replayRun->error().c_str());
            return kReplayRefused;
        }
        opt.level = replayRun->level();
        if (opt.headless) opt.frameDt = ReplayRun::kHeadlessFrameDt;
    }

    // A headless run without --data-dir touches no file at all.
    const bool memoryOnly = (opt.headless && opt.dataDir.empty()) || replayRun;
    const DataDirChoice dataChoice = resolveDataDir(opt.dataDir);
    const std::filesystem::path& dataDir = dataChoice.path;
    if (!memoryOnly) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) {
            std::fprintf(stderr, "busparking: cannot create the data directory %s: %s\n", dataDir.c_str(),
                         ec.message().c_str());
            return 1;
        }
        if (!bp::Log::get().setFile((dataDir / "busparking.log").string()))
            bp::logWarn("cannot write the log file in %s", dataDir.c_str());
        for (const std::string& w : dataChoice.warnings) bp::logWarn("data: %s", w.c_str());
        bp::logInfo("data: progress is kept in %s (from %s)", dataDir.c_str(), dataChoice.from.c_str());
        // Clips made once are read back on later launches (only when a device plays them).
        bp::setClipCache(dataDir / "caches" / "clips");
    }

    // The services' own entries run instead of the game, beside a running copy too.
    if (opt.listEvents) return printEventQueue(dataDir, std::cout);
    if (opt.listReminders) return printReminders(dataDir, std::cout);
    if (opt.remind) return remindIfDue(dataDir, std::cout);

    OpenedStore prefs = openPrefs(dataDir, memoryOnly);
    if (prefs.inUse) {
        std::fprintf(
            stderr,
            "busparking: %s\nbusparking: another copy of the game is running with this data directory\n",
            prefs.message.c_str());
        return 2;
    }

    // A level that cannot be played ends the command-line start at once, with the reason.
    if (opt.level >= 0) {
        const std::string path = levels::LevelBuilder::pathFor(scenes::levelDirectory(), opt.level);
        if (levels::LevelParseResult parsed = levels::readLevelFile(path); !parsed) {
            std::fprintf(stderr, "busparking: level %d cannot be played: %s\n", opt.level,
                         parsed.error.text().c_str());
            return 1;
        }
    }

    chooseVideoDriverForShots(opt);
    const bool wantWindow = !opt.headless || !opt.screenshot.empty();

    host::Host systems({.video = !wantWindow    ? host::Video::Headless
                                 : opt.headless ? host::Video::HiddenWindow
                                                : host::Video::Window,
                        .needsDisplay = !opt.headless && opt.screenshot.empty(),
                        .gles = opt.gles,
                        .audio = opt.headless ? host::Audio::Silent : host::Audio::Device,
                        .store = host::Store::Given,
                        .given = prefs.store.get(),
                        .width = opt.width,
                        .height = opt.height});
    if (!systems.ok()) {
        std::fprintf(stderr, "busparking: %s\n", systems.why().c_str());
        return 1;
    }
    if (!opt.headless)
        bp::logInfo(
            "launch: window and renderer ready %.1f ms after start",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launched).count());
    bp::World& world = systems.world();
    bp::AppExit appExit;
    world.provide<bp::AppExit>(&appExit);
    bp::DesktopUrlOpener urlOpener;
    world.provide<bp::UrlOpener>(&urlOpener);
    bp::DataDirectory dataDirectory{memoryOnly ? std::string() : dataDir.string()};
    world.provide<bp::DataDirectory>(&dataDirectory);
    // The level's opening look at the bay is for a player's eyes: runs that a script, a
    // screenshot or a frame count drive see each level as it starts, unless they ask.
    levels::OpeningShotSetting openingShot{
        .enabled = opt.openingShot.value_or(!opt.headless && opt.script.empty() && opt.frames < 0)};
    world.provide<levels::OpeningShotSetting>(&openingShot);
    // The window's close button goes to the game, which asks through its exit
    // confirmation when the menu is up.
    systems.setCloseGoesToGame(true);

    host::ServicesDesc servicesDesc;
    if (!memoryOnly) servicesDesc.dataDir = dataDir;
    servicesDesc.collector = opt.collector;
    servicesDesc.network = opt.network == "online"    ? host::ServicesDesc::Network::Online
                           : opt.network == "offline" ? host::ServicesDesc::Network::Offline
                                                      : host::ServicesDesc::Network::Auto;
    auto& services = systems.add(std::make_unique<host::ServicesPart>(servicesDesc));

    // After the host's World, so it goes first: its network thread stops before the World does.
    std::string why;
    std::unique_ptr<TarvoPkg::AdSystem> ads = openGameAds(world, opt, why);
    if (!ads) {
        std::fprintf(stderr, "busparking: %s\n", why.c_str());
        return 1;
    }

    scenes::registerGameScenes(world);
    // --level N plays level N as if the player had chosen it: it becomes the level to play.
    if (opt.level >= 0) GameStats::SetCurrentLevelOf(world, opt.level);
    if (replayRun) replayRun->queue();
    std::string first = opt.adTestMenu      ? scenes::kAdTestMenu
                        : opt.sandbox       ? scenes::kSandbox
                        : opt.level >= 0    ? scenes::kGamePlay
                        : opt.scene.empty() ? scenes::kStart
                                            : opt.scene;
    if (!world.hasScene(first)) {
        std::fprintf(stderr, "busparking: there is no scene called \"%s\"\n", first.c_str());
        return 1;
    }
    world.loadSceneNow(first);
    if (first != scenes::kStart) scenes::buildServicesObject(world);
    // The ad objects live on "MyAds" in the launch flow; a run started elsewhere with ad
    // settings makes them here (without, such a run has no ad manager, as before).
    const bool adsAsked = !opt.adServer.empty() || !opt.adSettings.empty();
    if (adsAsked && first != scenes::kStart && first != scenes::kAdTestMenu) scenes::buildAdObjects(world);

    GameAutomationHost host(world, *systems.ui(), systems.scripted());
    host.dumpExtensions.push_back([&systems](nlohmann::json& d) { systems.describe(d); });
    std::unique_ptr<UiMapWriter> uiMap;
    if (!opt.uiMap.empty()) uiMap = std::make_unique<UiMapWriter>(world, *systems.ui(), opt.uiMap);
    host.eventSource = [&services] { return services.takeSentEvents(); };
    std::unique_ptr<automation::ScriptRunner> runner;
    if (!opt.script.empty()) {
        runner = std::make_unique<automation::ScriptRunner>(world, host, std::cout);
        if (!runner->loadFile(opt.script)) {
            std::fprintf(stderr, "busparking: %s\n", runner->error().c_str());
            return runner->exitCode() != 0 ? runner->exitCode() : 1;
        }
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frames = 0;
    bool running = true;
    while (running) {
        if (!systems.pumpEvents()) break;
        if (runner) {
            runner->beforeFrame();
            if (runner->finished()) break;
        }
        // The screenshot is requested before the last frame so that frame is the picture.
        if (opt.frames >= 0 && frames == opt.frames - 1 && !opt.screenshot.empty())
            systems.requestScreenshot(opt.screenshot);

        float dt = opt.frameDt;
        if (!opt.headless) {
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        world.frame(dt);
        ++frames;
        if (frames == 1)
            bp::logInfo("launch: first frame %.1f ms after start",
                        std::chrono::duration<double, std::milli>(Clock::now() - launched).count());
        if (opt.frames >= 0 && frames >= opt.frames) running = false;
        if (systems.quitRequested()) running = false;
        if (systems.takeCloseRequest()) appExit.closeRequested();
        if (appExit.requested()) running = false;
        if (replayRun && replayRun->over(world, opt.headless)) running = false;

        if (!opt.headless) {
            // Vsync paces most displays, but not Xvfb, some drivers or a minimised window:
            // the target rate (60 when none is set) caps the loop whether or not the swap
            // waits, and a window nobody can see gets a few frames a second.
            const int target = world.time().targetFrameRate;
            const int rate = systems.windowUnseen() ? kUnseenFrameRate
                             : target > 0           ? target
                                                    : kDefaultFrameRate;
            auto due =
                last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
            std::this_thread::sleep_until(due);
        }
    }

    if (opt.dumpState)
        std::cout << automation::dumpText(automation::buildDump(world, host, "end")) << std::endl;
    prefs.store->commitFrame();
    int status = runner ? runner->exitCode() : appExit.status();
    if (replayRun && status == 0) status = replayRun->report(std::cout, std::cerr);
    if (!opt.screenshot.empty() && !systems.screenshotWritten()) {
        std::fprintf(stderr, "busparking: the screenshot %s was not written\n", opt.screenshot.c_str());
        if (status == 0) status = 1;
    }
    uiMap.reset();
    systems.close();
    bp::Log::get().setFile("");
    return status;
}
