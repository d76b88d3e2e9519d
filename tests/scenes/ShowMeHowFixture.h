// What the "show me how" tests watch: the analytics events sent, the store key by key,
// and a demonstration followed frame by frame from its start to the level handed back.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "GamePlayFixture.h"
#include "game/levels/RoutePilot.h"
#include "game/levels/ShowMeHow.h"
#include "services/AnalyticsService.h"

namespace bp::test {

// Takes the place of the analytics service for as long as it lives.
struct RecordedEvents : AnalyticsService {
    explicit RecordedEvents(GamePlayWorld& fx) : world(fx.w.world) { world.provide<AnalyticsService>(this); }
    ~RecordedEvents() override { world.provide<AnalyticsService>(nullptr); }
    void logEvent(std::string_view name) override { names.emplace_back(name); }
    World& world;
    std::vector<std::string> names;
};

// Every key of the store with its value, but the orbit camera's pose: every scene exit
// writes it and nothing reads it back.
inline std::map<std::string, std::string> storeOf(const PrefStore& prefs) {
    std::map<std::string, std::string> out;
    for (const PrefStore::Entry& e : prefs.entries()) {
        if (e.key == "rotationYAxis" || e.key == "rotationXAxis" || e.key == "distance") continue;
        out[e.key] = e.isFloat ? "f" + std::to_string(e.f) : std::to_string(e.i);
    }
    return out;
}

// After the pause panel's button: frames until the demonstration's load has taken over
// and the autopilot has the wheel.
inline bool waitForDemonstration(GamePlayWorld& fx) {
    for (int i = 0; i < 120; ++i) {
        fx.w.frames(1);
        ShowMeHow* s = ShowMeHow::instance.get();
        VehicelController* bus = fx.bus();
        const levels::RoutePilot* pilot =
            bus ? bus->gameObject().getComponent<levels::RoutePilot>() : nullptr;
        if (s && s->demonstrating() && pilot && pilot->driving()) return true;
    }
    return false;
}

struct DemoEnd {
    bool parked = false;           // the demonstration's bus came into the bay untouched
    bool completionShown = false;  // the parking fill or the complete panel showed meanwhile
    bool handedBack = false;       // a fresh load of the level, for the player, followed
    float seconds = 0;             // game seconds the demonstration ran
    std::string why;               // what went wrong, for the failure message
};

// Runs the demonstration that is on until the level is handed back (or `limit` seconds).
inline DemoEnd watchDemonstration(GamePlayWorld& fx, float limit = 330.f) {
    DemoEnd end;
    const HandleId demo = fx.lm() ? fx.lm()->handleId() : HandleId{};
    const double t0 = fx.w->time().time;
    while (fx.w->time().time - t0 < limit) {
        fx.w.frames(1);
        LevelManager* lm = fx.lm();
        ShowMeHow* show = ShowMeHow::instance.get();
        if (lm && show && lm->handleId() != demo) {
            fx.w.frames(2);  // the player's level through its first frame
            end.handedBack = !show->demonstrating() && !lm->demonstration;
            if (!end.handedBack) end.why = "the next load was a demonstration again";
            break;
        }
        if (!lm || !show) continue;  // between loads
        end.parked = end.parked || show->parked();
        end.seconds = float(fx.w->time().time - t0);
        for (const Ref<GameObject>* panel : {&lm->parkingPanelFill, &lm->lvlCompletePanel})
            if (GameObject* p = panel->get(); p && p->activeInHierarchy()) end.completionShown = true;
        if (VehicelController* bus = fx.bus(); bus && bus->isoneTime) end.why = "the bus touched an obstacle";
    }
    if (!end.parked && end.why.empty()) end.why = "the bus never parked";
    return end;
}

}  // namespace bp::test
