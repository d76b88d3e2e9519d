/*
 * Leads into a replay and back out of it. WatchReplay leaves the record in ReplaySession::pending
 * and reloads the scene. In a scene that shows a replay for watching, Update waits for the player
 * to end or for input, and handBack then returns to the level-complete panel once. With watch
 * false, Update and SkipReplay do nothing.
 */
#include "game/replay/ReplayDirector.h"

#include "core/Log.h"
#include "core/World.h"
#include "game/levels/GameplayCalls.h"
#include "game/levels/LevelManager.h"
#include "game/replay/ReplaySession.h"
#include "input/Input.h"

namespace replay {

using namespace bp;

void ReplayDirector::remapRefs(const CloneMap& map) {
    map.apply(recorder);
    map.apply(player);
    map.apply(watchBar);
}

void ReplayDirector::Start() {
    // Unscaled time, so pausing or slowing the game does not stretch the grace period.
    startedAt_ = world().time().unscaledTime;
    if (GameObject* bar = watchBar.get()) bar->setActive(watch && player.alive());
}

void ReplayDirector::Update() {
    if (!watch || handedBack_) return;
    const ReplayPlayer* p = player.get();
    // A player that is gone counts as ended. A refused replay reports ended too, so it hands back
    // without waiting for input or for the grace period.
    if (!p || p->ended()) {
        handBack();
        return;
    }
    const Input* in = world().service<Input>();
    // With the default 0.4, a key pressed 0.3 s after the start is ignored and one at 0.5 s skips.
    if (!in || world().time().unscaledTime - startedAt_ < inputGrace) return;
    const InputState& s = in->state();
    bool pressed = s.keysPressed.any() || in->primaryPointerDown();
    // A finger already resting on the screen does not count, just a touch that begins now.
    for (const Touch& t : in->touches()) pressed = pressed || t.phase == TouchPhase::Began;
    if (pressed) handBack();
}

void ReplayDirector::WatchReplay() {
    std::shared_ptr<const AttemptRecord> rec;
    if (AttemptRecorder* r = recorder.get()) {
        // Closes the attempt first, so no further step is added to it. The record is then copied,
        // so the pending replay does not depend on this recorder, whereas a replay on show simply
        // shares its record.
        r->finish();
        if (!r->record().steps.empty()) rec = std::make_shared<AttemptRecord>(r->record());
    } else if (ReplayPlayer* p = player.get()) {
        rec = p->record;
    }
    if (!rec) {
        logWarn("replay: there is no attempt to watch");
        return;
    }
    LevelManager* lm = LevelManager::instance.get();
    // Asked before pending is set: if leaving is refused, no replay is left waiting for some later
    // load.
    if (!lm || !lm->BeginLeaving()) return;
    ReplaySession::pending = PendingReplay{rec, ReplayMode::Watch};
    gameplay::HideAdmobRect();
    gameplay::HideAdmobBanner();
    world().loadScene("GamePlay");
}

void ReplayDirector::SkipReplay() {
    if (watch) handBack();
}

void ReplayDirector::handBack() {
    // The skip button and Update's own input check can both react to one tap; the second call ends
    // here.
    if (handedBack_) return;
    handedBack_ = true;
    if (GameObject* bar = watchBar.get()) bar->setActive(false);
    if (LevelManager* lm = LevelManager::instance.get()) {
        // Set before the callback, so it already holds while the callback runs.
        lm->replay.done = true;
        lm->LevelComplteCallBack();
    }
}

}  // namespace replay
