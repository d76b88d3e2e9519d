// drive SCRIPT.json [--out LOG.jsonl]
// Plays the control script on the bus on a flat lot and writes one JSON line per
// physics step: time, speed (speed units), gear, steering input and angle, torques,
// pose. Exit status 2 for a bad command line or script.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "app/host/DriveHarness.h"
#include "core/Log.h"

int main(int argc, char** argv) {
    std::string scriptPath, outPath;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            outPath = argv[++i];
        else if (a == "--help" || a == "-h") {
            std::puts("usage: drive SCRIPT.json [--out LOG.jsonl]");
            return 0;
        } else if (scriptPath.empty())
            scriptPath = a;
        else {
            std::fprintf(stderr, "drive: unexpected argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (scriptPath.empty()) {
        std::fputs("usage: drive SCRIPT.json [--out LOG.jsonl]\n", stderr);
        return 2;
    }
    bp::DriveScript script;
    std::string error;
    if (!bp::loadDriveScript(scriptPath, script, error)) {
        std::fprintf(stderr, "drive: %s\n", error.c_str());
        return 2;
    }
    std::ofstream file;
    if (!outPath.empty()) {
        file.open(outPath);
        if (!file) {
            std::fprintf(stderr, "drive: %s: cannot be written\n", outPath.c_str());
            return 2;
        }
    }
    std::ostream& out = outPath.empty() ? std::cout : file;
    bp::Log::get().setEcho(false);
    bp::DriveHarness harness;
    harness.play(script, [&](const bp::DriveSample& s) { out << bp::toJsonLine(s) << '\n'; });
    return 0;
}
