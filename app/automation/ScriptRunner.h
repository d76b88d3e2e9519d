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
#include "app/automation/ScriptReader.h"

namespace bp {
class World;
}

namespace automation {

// Builds the state dump every "dump" step prints; also used by --dump-state.
nlohmann::json buildDump(bp::World& world, AutomationHost& host, const std::string& label);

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
