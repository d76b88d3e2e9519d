/*
 * Lets an automation driver operate and observe the running game. Pointers go through the UI's
 * event system, while keys, tilt and touches go to the scripted input backend. Most calls pass
 * straight through, but setTouches() remembers the previous fingers so that it can turn whole
 * snapshots into down, move and up. The world, UI and input are held by reference and must outlive
 * the host.
 */
#include "app/GameAutomationHost.h"

#include "camera/FollowCamera.h"
#include "core/World.h"
#include "game/levels/LevelDescription.h"
#include "game/levels/LevelManager.h"
#include "game/levels/RoutePilot.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "game/vehicle/VehicelController.h"
#include "input/ScriptedInput.h"
#include "prefs/PrefStore.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/UiSystem.h"

using automation::PointerPhase;
using automation::WidgetInfo;

GameAutomationHost::GameAutomationHost(bp::World& world, bp::UiSystem& ui, bp::ScriptedInput& input)
    : world_(world), ui_(ui), input_(input) {}

std::vector<WidgetInfo> GameAutomationHost::widgets() {
    std::vector<WidgetInfo> out;
    for (auto& w : ui_.widgets()) {
        WidgetInfo info;
        info.path = w.path;
        info.objectName = w.object ? w.object->name : "";
        info.interactable = w.interactable;
        info.isSlider = w.slider != nullptr;
        info.value = w.value;
        info.centre = w.center;
        // A widget may carry several bindings. binding and arg describe the first one with a
        // non-empty call name, while allBindings and allArgs keep all of them at matching indices.
        // A missing argument stays nullopt, so it can be told from a real 0.
        for (auto& b : w.bindings) {
            std::optional<int> arg;
            if (b.arg.present) arg = b.arg.i;
            if (info.binding.empty()) {
                info.binding = b.call;
                info.arg = arg;
            }
            info.allBindings.push_back(b.call);
            info.allArgs.push_back(arg);
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> GameAutomationHost::texts() {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& t : ui_.texts()) out.emplace_back(t.path, t.content);
    return out;
}

void GameAutomationHost::pointer(int id, PointerPhase phase, bp::Vec2 position) {
    // The two enums are mapped by name rather than cast, so their numeric values need not agree.
    // Whatever is neither Down nor Up goes on as Move.
    bp::PointerPhase p = phase == PointerPhase::Down ? bp::PointerPhase::Down
                         : phase == PointerPhase::Up ? bp::PointerPhase::Up
                                                     : bp::PointerPhase::Move;
    ui_.events().injectPointer(id, p, position);
}

bool GameAutomationHost::setKey(const std::string& key, bool down) {
    bp::Key k = bp::keyFromName(key);
    // An unknown name leaves the input untouched, and false tells the caller that the key was not
    // pressed or released.
    if (k == bp::Key::Unknown) return false;
    input_.setKey(k, down);
    return true;
}

void GameAutomationHost::setTilt(float x) {
    input_.setTilt({x, -1.f, 0.f});
}

// The list is the full set of fingers now down, and a finger's place in it is its identity. With
// two down, a call with one position moves finger 100 there and lifts 101 at its last known place.
// An empty list lifts all of them.
void GameAutomationHost::setTouches(const std::vector<bp::Vec2>& touches) {
    // Scripted fingers use ids 100 and up so they never meet the mouse's finger 0.
    constexpr int kBase = 100;
    for (size_t i = 0; i < touches.size(); ++i) {
        int id = kBase + static_cast<int>(i);
        if (i < touches_.size())
            input_.touchMove(id, touches[i]);
        else
            input_.touchDown(id, touches[i]);
    }
    for (size_t i = touches.size(); i < touches_.size(); ++i)
        input_.touchUp(kBase + static_cast<int>(i), touches_[i]);
    // Stored last, because both loops above compare the new list with the previous one.
    touches_ = touches;
}

std::vector<std::string> GameAutomationHost::takeEvents() {
    return eventSource ? eventSource() : std::vector<std::string>{};
}

// Outside a level each link from the manager to the bus may be null, so the lookups pass null
// along and one test covers them all. That test comes first, so switching off without a level also
// fails with why filled.
bool GameAutomationHost::setAutopilot(bool on, std::string& why) {
    bp::LevelManager* lm = bp::LevelManager::instance.get();
    bp::GameObject* player = lm ? lm->Player.get() : nullptr;
    bp::VehicelController* bus = player ? player->getComponent<bp::VehicelController>() : nullptr;
    if (!lm || !bus || !lm->levelData()) {
        why = "there is no level in play to drive";
        return false;
    }
    levels::RoutePilot* pilot = bus->gameObject().getComponent<levels::RoutePilot>();
    if (!on) {
        // Switching off only disables the pilot. The component stays on the bus, and a later
        // switch on finds it, enables it and calls drive() again with the data of the current
        // level.
        if (pilot) pilot->setEnabled(false);
        return true;
    }
    if (!pilot) {
        bp::World::BuildScope scope(world_);
        pilot = &bus->gameObject().addComponent<levels::RoutePilot>();
    }
    pilot->setEnabled(true);
    pilot->drive(*lm->levelData());
    return true;
}

// Fields that read a missing object mostly fall back to an empty list, false or 0, so their keys
// stay in place. "bus", the three level counters, "followTarget" and "stars" appear only when
// their source exists, so a reader of the dump must allow for their absence.
void GameAutomationHost::extendDump(nlohmann::json& d) {
    SaveValues* save = SaveValues::instance();
    d["unlockLvl"] = save ? save->unlockLvl : std::vector<int>{};
    d["FailedLvl"] = save ? save->FailedLvl : std::vector<int>{};
    nlohmann::json s;
    s["isClassicMode"] = SaveValues::isClassicMode;
    s["isModernMode"] = SaveValues::isModernMode;
    s["isChallengeMode"] = SaveValues::isChallengeMode;
    s["SaveValues.isBackFromGameplay"] = SaveValues::isBackFromGameplay;
    s["Splash.isBackFromGameplay"] = Splash::isBackFromGameplay;
    s["isoneTime"] = Splash::isoneTime;
    // The level in play says whether it starts in reverse; the bus holds the wheel's angle.
    auto* level = world_.findObjectOfType<levels::LevelDescription>();
    s["isreveseCheck"] = level ? level->isreveseCheck : false;
    auto* bus = bp::VehicelController::Instance.get();
    s["wheelAngle"] = bus ? bus->controls.wheelAngle : 0.f;
    d["statics"] = s;
    if (bus) {
        const bp::Transform& t = bus->gameObject().transform();
        const bp::Vec3 p = t.position();
        d["bus"] = {{"position", {p.x, p.y, p.z}},          {"yaw", t.eulerAngles().y},
                    {"speed", bus->CurrentSpeed},           {"gear", bus->gearNumber},
                    {"direction", bus->controls.Direction}, {"steerAngle", bus->m_steeringAngle}};
    }
    // The level in play: the progress counters, the bus's crash and finish flags and
    // what the follow camera is aimed at.
    if (auto* prefs = world_.service<bp::PrefStore>()) {
        d["CurrentLevel"] = prefs->getInt("currentLevel", 0);
        d["UnlockLevel"] = prefs->getInt("UnlockLevel", 0);
        d["FailedLevel"] = prefs->getInt("FailedLevel", 0);
    }
    // This is the flag of the bus; the key of the same name inside "statics" comes from Splash.
    d["isoneTime"] = bus ? bus->isoneTime : false;
    d["isEnd"] = bus ? bus->isEnd : false;
    if (bp::LevelManager* lm = bp::LevelManager::instance.get()) {
        bp::FollowCamera* rig = lm->mainCamera.get();
        bp::GameObject* target = rig ? rig->target.get() : nullptr;
        d["followTarget"] = target ? target->name : "";
        d["stars"] = lm->lastStars();
    }
    // The extensions run last on the same object, so one that uses a key set above replaces its
    // value.
    for (auto& ext : dumpExtensions) ext(d);
}
