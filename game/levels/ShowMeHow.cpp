/*
 * Offers a demonstration of a failed level and runs it by reloading the scene with the autopilot
 * at the wheel. ShowMeHowClick() leaves the level in requestedLevel, and Awake() takes it after
 * the load to decide whether this is a demonstration. If so, Update() starts the pilot once and
 * then watches for a skip, the parked bus, a touched obstacle or the time limit, each of which
 * leads to HandBack() and a restart for the player. Otherwise Update() only keeps the offer button
 * in step with offeredHere().
 */
#include "game/levels/ShowMeHow.h"

#include "core/Log.h"
#include "core/Slot.h"
#include "core/World.h"
#include "game/levels/GamePlayTutManager.h"
#include "game/levels/GameplayCalls.h"
#include "game/levels/LevelManager.h"
#include "game/levels/RoutePilot.h"
#include "game/state/Progress.h"
#include "game/state/SaveValues.h"
#include "game/vehicle/TutorialSteps.h"
#include "game/vehicle/VehicelController.h"
#include "input/Input.h"
#include "prefs/PrefStore.h"

namespace bp {

namespace {

// Levels count from 0 here, which is why the log message in Update() adds 1.
int storedLevel(World& world) {
    PrefStore* prefs = world.service<PrefStore>();
    return prefs ? prefs->getInt("currentLevel", 0) : 0;
}

}  // namespace

bool ShowMeHow::Offered(const SaveValues* save, int level) {
    return save && progress::contains(save->FailedLvl, level);
}

void ShowMeHow::remapRefs(const CloneMap& map) {
    map.apply(offerButton);
    map.apply(banner);
    map.apply(bannerText);
    map.apply(cameraPivot);
}

void ShowMeHow::Awake() {
    claimLatest(instance, *this);
    // Read and reset together, so a request serves one load at most: the restart made by
    // HandBack() finds -1 and is an ordinary level.
    const int wanted = requestedLevel;
    requestedLevel = -1;
    LevelManager* lm = LevelManager::instance.get();
    // The level must already be loaded when this runs, or the request is lost. It must also be the
    // stored level, so a request for one level cannot start a demonstration on another.
    demonstrating_ = wanted >= 0 && lm && lm->levelLoaded() && lm->levelData() &&
                     !lm->levelData()->route.empty() && wanted == storedLevel(world());
    if (GameObject* b = banner.get()) b->setActive(demonstrating_);
    if (!demonstrating_) return;
    lm->demonstration = true;
    // The lessons are the player's to learn: asleep, the tutorial neither prompts the
    // autopilot nor marks a lesson as learned.
    TutorialSteps::live.reset();
    if (GamePlayTutManager* tut = GamePlayTutManager::instance.get()) tut->setEnabled(false);
    if (GameObject* pivot = cameraPivot.get()) pivot->transform().localScale = Vec3(overviewScale);
}

bool ShowMeHow::offeredHere() const {
    const LevelManager* lm = LevelManager::instance.get();
    return lm && !lm->leaving() && lm->levelData() && !lm->levelData()->route.empty() &&
           Offered(SaveValues::instance(), storedLevel(world()));
}

void ShowMeHow::ShowMeHowClick() {
    if (demonstrating_ || !offeredHere()) return;
    LevelManager* lm = LevelManager::instance.get();
    // When leaving is refused nothing below runs, so no request is left behind for some later
    // load.
    if (!lm->BeginLeaving()) return;
    requestedLevel = storedLevel(world());
    world().time().timeScale = 1.f;
    gameplay::HideAdmobRect();
    gameplay::HideAdmobBanner();
    world().loadSceneAsync("GamePlay");
}

void ShowMeHow::begin() {
    // Set before anything can fail, so Update() does not try to start a second time.
    started_ = true;
    startTime_ = world().time().time;
    LevelManager* lm = LevelManager::instance.get();
    VehicelController* bus = VehicelController::Instance.get();
    if (!lm || !bus || !lm->levelData()) {
        logError("show me how: no bus or level to demonstrate; the level is handed back");
        HandBack();
        return;
    }
    // A pilot already on the bus is reused; drive() gives it a new follower, so the route starts
    // from its beginning.
    levels::RoutePilot* pilot = bus->gameObject().getComponent<levels::RoutePilot>();
    if (!pilot) {
        World::BuildScope scope(world());
        pilot = &bus->gameObject().addComponent<levels::RoutePilot>();
    }
    pilot->drive(*lm->levelData());
}

bool ShowMeHow::skipInput() const {
    const Input* in = world().service<Input>();
    if (!in) return false;
    const InputState& s = in->state();
    // Only new presses count, here and in the touch check below, so a key or finger that was
    // already down does not skip.
    if (s.keysPressed.any() || s.gamepad.pressed.any()) return true;
    for (const Touch& t : s.touches)
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

void ShowMeHow::Update() {
    if (!demonstrating_) {
        if (GameObject* b = offerButton.get()) {
            const bool on = offeredHere();
            if (b->activeSelf() != on) b->setActive(on);
        }
        return;
    }
    if (handingBack_) return;
    if (!started_) {
        begin();
        return;
    }
    const double elapsed = world().time().time - startTime_;
    // Presses within the first inputGraceSeconds are ignored. The check comes before the one for
    // parked_, so a press can also cut the closing banner short.
    if (elapsed >= inputGraceSeconds && skipInput()) {
        SkipDemonstration();
        return;
    }
    if (parked_) return;
    const VehicelController* bus = VehicelController::Instance.get();
    // isoneTime rules out success even when isEnd is set; the branch below then treats it as a
    // touched obstacle.
    if (bus && bus->isEnd && !bus->isoneTime) {
        parked_ = true;
        if (Text* t = bannerText.get()) t->text = "PARKED! NOW YOU TRY";
        Invoke("HandBack", parkedSeconds);
    } else if (!bus || bus->isoneTime || elapsed > timeLimit) {
        // The reference route parks on every level (levelcheck proves it); a demonstration
        // that does not is a bug worth a line in the log, and the player gets the level back.
        logError("show me how: the demonstration of level %d did not park (%s)", storedLevel(world()) + 1,
                 !bus             ? "no bus"
                 : bus->isoneTime ? "it touched an obstacle"
                                  : "out of time");
        HandBack();
    }
}

void ShowMeHow::SkipDemonstration() {
    if (demonstrating_) HandBack();
}

void ShowMeHow::HandBack() {
    // A failed start, a skip, the delayed call and a failed drive can all lead here; the flag lets
    // only the first one restart the level and keeps Update() idle afterwards.
    if (!demonstrating_ || handingBack_) return;
    handingBack_ = true;
    // A skip while the parked banner shows gets here ahead of the call that Update() scheduled, so
    // that call is dropped.
    CancelInvoke("HandBack");
    if (LevelManager* lm = LevelManager::instance.get()) {
        // The way the player's own restart goes, so the fresh load is the same in every
        // respect. The level stays a demonstration until the new load takes over.
        lm->RestartClick();
    } else {
        world().loadSceneAsync("GamePlay");
    }
}

}  // namespace bp
