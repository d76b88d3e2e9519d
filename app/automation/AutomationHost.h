// What the script runner needs from the running game: the interface widgets it can
// press, the inputs it can set and the extra state it can report. The game's host
// (GameAutomationHost) implements it over the UI event system and scripted input;
// tests use a fake.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"

namespace bp {
class World;
}

namespace automation {

struct WidgetInfo {
    std::string path;        // scene path of the widget's object
    std::string objectName;  // its object's own name
    std::string binding;     // "Class.Operation" of the first binding ("" when unbound)
    std::optional<int> arg;  // the binding's int argument, when it has one
    bool interactable = true;
    bool isSlider = false;
    float value = 0;                       // a slider's value
    bp::Vec2 centre{0};                    // screen pixels, origin bottom-left
    std::vector<std::string> allBindings;  // every "Class.Operation[:arg]" it triggers
    std::vector<std::optional<int>> allArgs;
};

enum class PointerPhase { Down, Move, Up };

class AutomationHost {
  public:
    virtual ~AutomationHost() = default;
    // Every active button and slider, in drawing order (topmost last).
    virtual std::vector<WidgetInfo> widgets() = 0;
    // Every active text label: path and content.
    virtual std::vector<std::pair<std::string, std::string>> texts() = 0;
    // A pointer event through the event system, as a finger would make it.
    virtual void pointer(int id, PointerPhase phase, bp::Vec2 position) = 0;
    // Returns false for an unknown key name.
    virtual bool setKey(const std::string& key, bool down) = 0;
    virtual void setTilt(float x) = 0;
    virtual void setTouches(const std::vector<bp::Vec2>& touches) = 0;
    // Analytics events sent since the previous call.
    virtual std::vector<std::string> takeEvents() = 0;
    // Hands the bus to the level's reference-route driver (true) or back to the player
    // (false). Returns false with `why` when there is no level in play to drive.
    virtual bool setAutopilot(bool /*on*/, std::string& why) {
        why = "this game has no autopilot";
        return false;
    }
    // Adds the fields later subsystems report (bus pose, speed, ad state, ...).
    virtual void extendDump(nlohmann::json& /*dump*/) {}
};

}  // namespace automation
