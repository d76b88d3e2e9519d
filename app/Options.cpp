/*
 * Turns the command line into an Options struct. parseOptions() walks the arguments once from left
 * to right and writes into the struct as it goes, returning nullopt on success or the text of the
 * first error. Rules that involve several options wait until the loop is done, so the order of the
 * arguments does not matter to them. After an error the struct keeps what was already written, so
 * it should not be used.
 */
#include "app/Options.h"

#include <charconv>

namespace {

// Accepts a string only if the whole of it is a number: "12" passes, while "12x" stops at the x
// and fails, though out already holds 12. Empty text, leading spaces, a plus sign and values too
// large for int fail as well. "-5" is valid, so callers check the range themselves.
bool toInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// stof() throws on text that is no number or is out of range, and the catch turns that into false.
// It is looser than toInt(): leading spaces, "1e-2", "inf" and "nan" all parse, which leaves the
// range to the caller.
bool toFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// The limits and defaults in this text are written by hand, so a change to a check in
// parseOptions(), such as the 0 to 119 of --level, must be made here too. The literals join into
// one static string that the caller must not free.
const char* usageText() {
    return "usage: busparking [options]\n"
           "  --headless            no window, no audio, fixed frame delta\n"
           "  --data-dir DIR        keep every file the game writes under DIR\n"
           "  --script FILE         play an automation script, then exit (docs/automation.md)\n"
           "  --dump-state          print a state dump line when the run ends\n"
           "  --frame-dt SECONDS    headless frame delta (default 0.016667)\n"
           "  --sandbox             drive the bus on a test lot\n"
           "  --level N             drive level N (0..119) with its art\n"
           "  --screenshot FILE     write a PNG after --frames N frames, then exit\n"
           "  --frames N            run N frames, then exit\n"
           "  --size WxH            window size (default 1280x720)\n"
           "  --gles                render through OpenGL ES 3.0 (as on a phone)\n"
           "  --scene NAME          start in scene NAME (development)\n"
           "  --opening-shot on|off the camera's look at the bay at level start (default: on\n"
           "                        in windowed play, off with --script, --screenshot, --frames)\n"
           "  --ui-map FILE         keep FILE up to date with the buttons on screen and the last tap\n"
           "  --collector URL       upload analytics events to URL (https, or http to this machine)\n"
           "  --events              print the analytics events waiting in the queue, then exit\n"
           "  --notifications       print the scheduled reminder notifications, then exit\n"
           "  --remind              show the daily reminder if it is due, then exit\n"
           "  --network MODE        connectivity the game sees: auto (default), online, offline\n"
           "  --replay FILE         play a recorded attempt back and check its path (docs/replays.md)\n"

           "  --ad-server URL       show ads from this ad server (tools/adserver; docs/ads.md)\n"
           "  --ad-settings FILE    ad servers, probe page and identifiers from a file\n"
           "  --ad-test-menu        open the ad test menu\n";
}

std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It does not look at the content: in "--script --headless" the script is named
        // "--headless". At the end of the list it returns false and leaves out unchanged.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--sandbox") {
            o.sandbox = true;
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--dump-state") {
            o.dumpState = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return "--data-dir needs a directory";
        } else if (a == "--script") {
            if (!value(o.script)) return "--script needs a file";
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return "--screenshot needs a file";
        } else if (a == "--ui-map") {
            if (!value(o.uiMap)) return "--ui-map needs a file";
        } else if (a == "--ad-server") {
            // rfind() with position 0 can match only at the very start, so this is a prefix test.
            // Nothing after the scheme is checked here.
            if (!value(o.adServer) ||
                (o.adServer.rfind("http://", 0) != 0 && o.adServer.rfind("https://", 0) != 0))
                return "--ad-server needs an http:// or https:// address";
        } else if (a == "--ad-settings") {
            if (!value(o.adSettings)) return "--ad-settings needs a file";
        } else if (a == "--ad-test-menu") {
            o.adTestMenu = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return "--scene needs a name";
        } else if (a == "--level") {
            // The number is written to o.level before its range is tested, so "120" is stored and
            // then refused. Negative values must stay refused, because the --replay check below
            // reads a level of 0 or more as one that was given.
            if (!value(v) || !toInt(v, o.level) || o.level < 0 || o.level > 119) {
                return "--level needs a level number from 0 to 119";
            }
        } else if (a == "--frames") {
            // 0 is a valid count. Negative counts are refused because a negative value stands for
            // "not given" at the end of this function.
            if (!value(v) || !toInt(v, o.frames) || o.frames < 0) return "--frames needs a count";
        } else if (a == "--frame-dt") {
            // The range is written as a negated condition so that "nan", which toFloat() accepts,
            // is refused too: every comparison with it is false.
            if (!value(v) || !toFloat(v, o.frameDt) || !(o.frameDt > 0 && o.frameDt <= 1)) {
                return "--frame-dt needs seconds in (0, 1]";
            }
        } else if (a == "--size") {
            size_t x = 0;
            // The conditions run left to right, so x is known to be valid before it splits the
            // text. "800x600" has x at 3 and gives 800 and 600; "800x600x2" leaves "600x2" for the
            // height, which toInt() refuses. Each side must be at least 64.
            if (!value(v) || (x = v.find('x')) == std::string::npos || !toInt(v.substr(0, x), o.width) ||
                !toInt(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64) {
                return "--size needs WIDTHxHEIGHT";
            }
        } else if (a == "--collector") {
            if (!value(o.collector) || o.collector.empty()) return "--collector needs an address";
        } else if (a == "--network") {
            if (!value(o.network) || (o.network != "auto" && o.network != "online" && o.network != "offline"))
                return "--network needs auto, online or offline";
        } else if (a == "--opening-shot") {
            if (!value(v) || (v != "on" && v != "off")) return "--opening-shot needs on or off";
            o.openingShot = v == "on";
        } else if (a == "--events") {
            o.listEvents = true;
        } else if (a == "--notifications") {
            o.listReminders = true;
        } else if (a == "--remind") {
            o.remind = true;
        } else if (a == "--replay") {
            if (!value(o.replay) || o.replay.empty()) return "--replay needs a file";
        } else {
            return "unknown option " + a;
        }
    }
    // Tested after the loop, so a conflict is found whichever option came first.
    if (!o.replay.empty() && (o.level >= 0 || o.sandbox || !o.scene.empty() || o.adTestMenu))
        return "--replay plays its own level: it goes with none of --level, --sandbox, --scene, "
               "--ad-test-menu";
    // A screenshot run needs an end, so without --frames it gets 30 frames. An explicit "--frames
    // 0" is kept, since only a negative count is replaced.
    if (!o.screenshot.empty() && o.frames < 0) o.frames = 30;
    return std::nullopt;
}
