// The command line of busparking.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    bool sandbox = false;
    bool dumpState = false;
    std::string dataDir;  // empty: the default (windowed) or memory only (headless)
    std::string script;
    std::string screenshot;
    int frames = -1;             // -1: run until closed or the script ends
    float frameDt = 1.f / 60.f;  // headless frame delta
    std::string scene;           // start scene override (development)
    int level = -1;              // --level N: open level N (0..119) to drive; -1: none
    int width = 1280, height = 720;
    bool gles = false;  // --gles: render through OpenGL ES 3.0
    std::string uiMap;  // --ui-map FILE: the live widget map and the last tap (window checks)
    // Ads: none unless a server or a settings file is given (docs/ads.md).
    std::string adServer;     // --ad-server URL: one server for ads, configuration and probe
    std::string adSettings;   // --ad-settings FILE
    bool adTestMenu = false;  // --ad-test-menu: open the ad test menu
    bool help = false;
    // --opening-shot on|off: the camera's look at the bay when a level starts. Unset: on in
    // windowed play, off when a script, a screenshot or a frame count drives the run.
    std::optional<bool> openingShot;

    // Services.
    std::string collector;       // --collector URL: where analytics events are uploaded
    bool listEvents = false;     // --events: print the event queue and exit
    bool listReminders = false;  // --notifications: print the scheduled reminders and exit
    bool remind = false;         // --remind: show the reminder if it is due and exit (the scheduler's entry)
    std::string network = "auto";

    // Replays (docs/replays.md).
    std::string replay;  // --replay FILE: play a recorded attempt back and check it  // --network
                         // auto|online|offline: what connectivity the game sees
};

// Returns an error message for a bad command line.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& out);
const char* usageText();
