// The automation host of the real game: widgets and texts from the UI system, pointers
// through its event system, keys, tilt and touches through the scripted input backend,
// and the game's own state (progress lists, cross-scene flags) in every dump.
#pragma once

#include <functional>
#include <vector>

#include "app/automation/AutomationHost.h"

namespace bp {
class World;
class UiSystem;
class ScriptedInput;
}  // namespace bp

class GameAutomationHost : public automation::AutomationHost {
  public:
    GameAutomationHost(bp::World& world, bp::UiSystem& ui, bp::ScriptedInput& input);

    std::vector<automation::WidgetInfo> widgets() override;
    std::vector<std::pair<std::string, std::string>> texts() override;
    void pointer(int id, automation::PointerPhase phase, bp::Vec2 position) override;
    bool setKey(const std::string& key, bool down) override;
    void setTilt(float x) override;
    void setTouches(const std::vector<bp::Vec2>& touches) override;
    std::vector<std::string> takeEvents() override;
    void extendDump(nlohmann::json& dump) override;
    bool setAutopilot(bool on, std::string& why) override;

    // Sources of analytics events and of extra dump fields, added as subsystems arrive.
    std::function<std::vector<std::string>()> eventSource;
    std::vector<std::function<void(nlohmann::json&)>> dumpExtensions;

  private:
    bp::World& world_;
    bp::UiSystem& ui_;
    bp::ScriptedInput& input_;
    std::vector<bp::Vec2> touches_;
};
