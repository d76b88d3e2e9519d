// Plays an automation script (a JSON array of steps, see docs/automation.md) against
// the running game, one frame at a time. The frame loop calls beforeFrame() before
// every frame and stops when finished() is true; exitCode() is 0, or 3 when a step is
// malformed or named something that does not exist (the message says which step).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/AutomationHost.h"

namespace bp {
class World;
}

namespace automation {

// Builds the state dump every "dump" step prints; also used by --dump-state.
nlohmann::json buildDump(bp::World& world, AutomationHost& host, const std::string& label);
// The one-line text of a dump; bytes that are not UTF-8 (a name, a path, a store key)
// become U+FFFD instead of ending the run.
std::string dumpText(const nlohmann::json& dump);

// `s` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string validUtf8(std::string_view s);
// validUtf8(text) cut to at most `maxBytes` on a character boundary, "..." marking a cut.
std::string truncateUtf8(std::string_view text, size_t maxBytes);
// A step as it appears in a message: its JSON, cut to kMaxStepInMessage bytes.
std::string describeStep(const nlohmann::json& step);

// Limits of a script (docs/automation.md); a step outside them ends the run with status 3.
inline constexpr size_t kMaxScriptBytes = 4u << 20;
inline constexpr int kMaxScriptDepth = 8;
inline constexpr double kMaxWaitSeconds = 3600;  // "wait" and "realtime"
inline constexpr long kMaxFrames = 1000000;      // "frames": about 4.6 hours at 60 per second
inline constexpr double kMaxDragSeconds = 60;
inline constexpr double kMaxTilt = 10;  // g
inline constexpr size_t kMaxTouches = 10;
inline constexpr size_t kMaxNameLength = 200;  // any string field
inline constexpr size_t kMaxStepInMessage = 160;

class ScriptRunner {
  public:
    ScriptRunner(bp::World& world, AutomationHost& host, std::ostream& out);

    // Parses and checks the script; false (with error()) when it is not a JSON array of
    // objects, or (exitCode() 3, the step named) when a step is malformed or out of range.
    bool load(const std::string& text, const std::string& sourceName);
    bool loadFile(const std::string& path);

    void beforeFrame();
    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }
    const std::string& error() const { return error_; }

  private:
    bool startStep(const nlohmann::json& step);  // false: the step waits across frames
    void fail(const std::string& message);
    const WidgetInfo* findWidget(const nlohmann::json& step, std::string& why);

    bp::World& world_;
    AutomationHost& host_;
    std::ostream& out_;
    nlohmann::json steps_ = nlohmann::json::array();
    std::string source_;
    size_t index_ = 0;
    bool finished_ = false;
    int exitCode_ = 0;
    std::string error_;

    // The step in progress across frames.
    std::function<bool()> waiting_;  // returns true when done
    // Pointers held by "press" steps, by binding key, so "release" lifts the same finger.
    struct Held {
        std::string key;
        int id;
        bp::Vec2 at;
    };
    std::vector<Held> held_;
    int nextPointerId_ = 10;
};

}  // namespace automation
