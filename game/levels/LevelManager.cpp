/*
 * Drives one level from load to departure. Awake copies the template for the stored level number
 * into the scene, and PrepareLevel then places the bus and sets the first display, called by Start
 * or earlier through LevelLink. Parking fixes the finish time, which LevelComplteCallBack turns
 * into stars before it opens the panel. An exit button or the crash's advance claims leaving_
 * through BeginLeaving before it records progress or loads a scene. The level number lives in
 * PrefStore, so it outlasts the scene, and RouteToNextLevel reads it back after the advance.
 */
#include "game/levels/LevelManager.h"

#include <algorithm>
#include <string>

#include "core/Animator.h"
#include "core/Log.h"
#include "core/Slot.h"
#include "core/World.h"
#include "game/levels/GameplayCalls.h"
#include "game/levels/LevelDescription.h"
#include "game/levels/NextLevelRouting.h"
#include "game/levels/TutorialLessons.h"
#include "game/levels/starFxController.h"
#include "game/sounds/GameSound.h"
#include "game/state/Progress.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/garageOrbit.h"
#include "input/Input.h"
#include "prefs/PrefStore.h"

namespace bp {

namespace {

PrefStore& prefsOf(const Component& c) {
    return *c.world().service<PrefStore>();
}

// An empty or dead reference is skipped, so callers can switch optional panels without testing
// them.
void setActive(const Ref<GameObject>& r, bool on) {
    if (GameObject* o = r.get()) o->setActive(on);
}

bool isActive(const Ref<GameObject>& r) {
    GameObject* o = r.get();
    return o && o->activeSelf();
}

}  // namespace

// Level numbers count from 0. Each call reads the preferences afresh, so a number kept from before
// an advance is stale after it.
int LevelManager::currentLevel() const {
    return prefsOf(*this).getInt("currentLevel", 0);
}

void LevelManager::setCurrentLevel(int level) {
    prefsOf(*this).setInt("currentLevel", level);
}

// The loop's list holds pointers of one type, so Ref members of other types need their own calls.
// A new Ref member has to be added here to be remapped with the rest.
void LevelManager::remapRefs(const CloneMap& map) {
    for (auto* r : {&Player, &lvlCompletePanel, &PausePanel, &SettingPanel, &controlPanel, &reverseCamPos,
                    &parkingPanelFill, &popUpforLvlComplete, &tutorialPanel, &AllControlHide,
                    &levelCompleteEffect, &lvlcompleteParticles, &hideButtons, &currentobj, &loadErrorPanel})
        map.apply(*r);
    map.apply(mainCamera);
    map.apply(SkiplvlTxt);
    map.apply(noVideoNotice);
    map.apply(RotatCamera);
    map.apply(starReveal);
    map.apply(bestStarsText);
    map.apply(loadErrorText);
}

void LevelManager::Awake() {
    bp::claimLatest(instance, *this);
    LevelLink::live = this;
    // A level never starts frozen, whichever way the previous scene was left, and no
    // finger carries over from it.
    world().time().timeScale = 1.f;
    SteeringControl::wheelBeingHeld = false;

    int level = currentLevel();
    // A stored number outside 0 to size() - 1 is replaced and written back, so later
    // currentLevel() calls agree with the level built here.
    if (level < 0 || level >= levelObj.size()) {
        logError("currentLevel %d is not a level number; playing level 0", level);
        level = 0;
        setCurrentLevel(0);
    }
    levels::BuiltLevel built = levelObj.get(world(), level);
    // currentobj is not assigned on this path, so PrepareLevel finds no level to set up. The
    // messages use level + 1: stored level 0 reads as "Level 1".
    if (!built.root) {
        logError("level %d cannot be played: %s", level + 1, built.error.c_str());
        setActive(Player, false);
        setActive(AllControlHide, false);
        setActive(hideButtons, false);
        setActive(loadErrorPanel, true);
        if (Text* t = loadErrorText.get())
            t->text = "Level " + std::to_string(level + 1) + " could not be loaded.";
        leaving_ = true;  // nothing but the return to the menu leaves this scene
        Invoke("ReturnAfterLoadError", 2.5f);
        return;
    }
    data_ = built.data;
    // The template is inactive and is kept for the next restart, so the copy has to be switched
    // on.
    GameObject& copy = world().instantiate(*built.root);
    copy.setActive(true);
    currentobj = &copy;
    if (auto* desc = copy.getComponent<levels::LevelDescription>()) isreveseCheck = desc->isreveseCheck;
    if (data_) par_ = levels::ParFor(data_->route, data_->isreveseCheck);
}

void LevelManager::Start() {
    PrepareLevel();
}

// A second call returns at once, so Start does not move the bus again after an earlier call
// through LevelLink. prepared_ is set before the level test, so a failed load is not prepared
// later either.
void LevelManager::PrepareLevel() {
    if (prepared_) return;
    prepared_ = true;
    startTime_ = world().time().time;
    GameObject* level = currentobj.get();
    if (!level) return;
    PrefStore& prefs = prefsOf(*this);
    // The lessons behind the player are done (all five from level 5 on); the current
    // level's own lesson is left to the tutorial, which writes it once it is learned.
    for (const char* key : tutorial::flagsPassedAt(currentLevel())) prefs.setInt(key, 1);
    // The demonstration keeps the camera turning briskly behind the bus all the way.
    if (!demonstration) Invoke("MoveCam", 7.f);
    const int l = currentLevel();
    if (l == 5 && !demonstration && !replay.on) setActive(controlPanel, true);
    if (GameObject* marker = level->child(0); marker && Player)
        Player->transform().setPositionAndRotation(marker->transform().localPosition,
                                                   marker->transform().localRotation);
    if (l == 3) {
        if (GameObject* c1 = level->child(1)) c1->setActive(false);
        if (GameObject* c2 = level->child(2)) c2->setActive(true);
    }
    setActive(tutorialPanel, false);
    setActive(hideButtons, !demonstration && !replay.on);
    if (demonstration || replay.on) setActive(AllControlHide, false);
    gameplay::HideAdmobBanner();
    SteeringControl::wheelAngle = 0.f;
    // The skip button's badge shows the skips so far from the first frame on.
    if (Text* t = SkiplvlTxt.get()) t->text = std::to_string(prefs.getInt("SkipCounter", 0));
}

// startTime_ is a double, so the subtraction keeps its precision in a long session and only the
// small difference is narrowed to float.
float LevelManager::levelTime() const {
    return float(world().time().time - startTime_);
}

void LevelManager::setFollowTurnSpeed(float turnSpeed) {
    if (FollowCamera* rig = mainCamera.get()) rig->turnSpeed = turnSpeed;
}

// True once a departure is claimed or while the complete panel is visible. It also holds after a
// failed load, because Awake sets leaving_ there.
bool LevelManager::ignoresCrash() const {
    GameObject* panel = lvlCompletePanel.get();
    return leaving_ || (panel && panel->activeInHierarchy());
}

void LevelManager::BusCrashed() {
    if (Text* t = SkiplvlTxt.get()) t->text = std::to_string(prefsOf(*this).getInt("SkipCounter", 0));
    if (garageOrbit* orbit = RotatCamera.get()) orbit->setEnabled(false);
}

void LevelManager::AdvanceAfterCrash() {
    if (replay.on) return;  // a replayed crash ends with its record, where the replay says
    if (!BeginLeaving()) return;
    // The advance comes first because RouteToNextLevel reads the new number. Passing false keeps a
    // list that already holds 40 or 80 entries from closing its block again after a crash.
    progress::AdvanceLevel(prefsOf(*this));
    RouteToNextLevel(false);
}

void LevelManager::BusParked() {
    // A demonstration's park is no completion: no fill panel (whose end would open the
    // complete screen, stars and ads with it), no celebration, no banner.
    if (demonstration) return;
    // A negative value means not yet parked. The first park fixes the time, so parking again does
    // not lengthen it.
    if (finishSeconds_ < 0.f) finishSeconds_ = levelTime();
    setActive(parkingPanelFill, true);
    const int level = currentLevel();
    for (int l : lvlSuccessParticle) {
        if (l != level) continue;
        if (GameSound* sm = GameSound::get()) sm->PlaySlot(GameSound::Slot::gameOver);
        setActive(lvlcompleteParticles, true);
        break;
    }
    gameplay::ShowAdmobBanner();
}

void LevelManager::Update() {
    // Escape and the gamepad's Start open and close the pause panel.
    const Input* in = world().service<Input>();
    if (!in || leaving_ || demonstration || replay.on) return;
    if (in->keyDown(Key::Escape) || in->driverPad().pausePressed) {
        if (isActive(PausePanel))
            ResumeBtn();
        else if (!completed_ && !isActive(lvlCompletePanel))
            PasueBtnClick();
    }
}

// When this is called before the 7-second timer fires, cancelling drops that timer, which would
// otherwise overwrite a turn speed set in between.
void LevelManager::MoveCam() {
    CancelInvoke("MoveCam");
    if (FollowCamera* rig = mainCamera.get()) rig->turnSpeed = 0.25f;
}

void LevelManager::FllowCam() {
    FollowCamera* rig = mainCamera.get();
    if (!rig) return;
    const CarsController* cars = CarsController::instance.get();
    rig->target = cars && cars->Direction == -1 ? reverseCamPos : Player;
}

namespace {

// Follows child 1 of the level and then its child 0, giving null as soon as a step is missing.
// Reordering a level's children changes what is found here.
Animator* barrierAnimator(GameObject* level) {
    GameObject* barrier = level ? level->child(1) : nullptr;
    GameObject* arm = barrier ? barrier->child(0) : nullptr;
    return arm ? arm->getComponent<Animator>() : nullptr;
}

}  // namespace

void LevelManager::HurdleUpAnimation() {
    // Set even when the level has no barrier animator, so barrierRaised() reports the request
    // rather than the motion.
    barrierRaised_ = true;
    if (Animator* a = barrierAnimator(currentobj.get())) {
        a->SetBool("IsOpen", true);
        a->SetBool("IsClose", false);
    }
}

void LevelManager::LevelComplteCallBack() {
    // The crash's advance may already be taking the player on.
    if (completed_ || leaving_ || demonstration) return;
    // A replay parks before its record ends; the panel comes when the replay hands back.
    if (replay.on && !replay.done) return;
    completed_ = true;

    // The stars of this attempt, before the panel (and with it the reveal) wakes.
    int best = 0;
    // A replay shows its recorded stars and only reads the stored best, so watching one cannot
    // change the record.
    if (replay.on) {
        stars_ = replay.stars;
        best = prefsOf(*this).getInt(levels::bestStarsKey(currentLevel()), 0);
    } else {
        const CarsController* cars = CarsController::instance.get();
        // The park time wins over the current time: a bus parked at 42 s is rated on 42 s even if
        // this runs at 45 s. Direction changes are read before the bus is deactivated below.
        levels::ParkAttempt attempt{finishSeconds_ >= 0.f ? finishSeconds_ : levelTime(),
                                    cars ? cars->directionChanges() : 0};
        stars_ = levels::StarsFor(attempt, par_);
        best = levels::RecordBestStars(prefsOf(*this), currentLevel(), stars_);
    }
    if (starFxController* reveal = starReveal.get()) {
        // Capped by the number of entries in starFX: 3 stars with 2 entries give 2. The value is
        // set before Reset, and both come before the panel is activated.
        reveal->ea = std::min(stars_, int(reveal->starFX.size()));
        reveal->Reset();
    }
    if (Text* t = bestStarsText.get()) t->text = "BEST " + std::to_string(best) + " / 3";

    setActive(lvlCompletePanel, true);
    setActive(hideButtons, false);
    setActive(levelCompleteEffect, true);
    setActive(Player, false);
    setActive(AllControlHide, false);
    setActive(parkingPanelFill, false);
    setActive(tutorialPanel, false);
    const int l = currentLevel();
    // Back from a replay the panel is the one already seen: no review, no interstitial.
    if (l == 5 && !replay.on) gameplay::RateUs();
    // Numbers start at 0, so the first two levels finish without an interstitial.
    if (l >= 2 && !replay.on) AdsCall();
    gameplay::ShowAdmobRect();
    gameplay::HideAdmobBanner();
}

void LevelManager::AdsCall() {
    gameplay::ShowAdmobInterstitial();
}

// Without a live SaveValues nothing is written, and the caller gets a default result.
progress::SuccessResult LevelManager::recordSuccess(bool loadOnWrap) {
    SaveValues* save = SaveValues::instance();
    if (!save) {
        logError("LevelManager: no SaveValues live; the completed level is not recorded");
        return {};
    }
    progress::SuccessResult r = progress::RecordSuccess(prefsOf(*this), *save);
    if (r.wrapped && loadOnWrap) loadScene("GamePlay", false);
    return r;
}

void LevelManager::LevelSuccessFulCalBack() {
    recordSuccess(true);
}

// leaving_ is never cleared, so a claim lasts as long as this component; the next load begins with
// a fresh one.
bool LevelManager::BeginLeaving() {
    if (leaving_) return false;
    leaving_ = true;
    return true;
}

void LevelManager::loadScene(const char* name, bool async) {
    if (async)
        world().loadSceneAsync(name);
    else
        world().loadScene(name);
}

// With no SaveValues, n is 0 and block completion is skipped. Level 40 with 12 entries shows the
// pop-up and leaves the scene load to GotoLvlSelection 2.5 s later.
void LevelManager::RouteToNextLevel(bool blockJustClosed) {
    SaveValues* save = SaveValues::instance();
    const int n = save ? int(save->unlockLvl.size()) : 0;
    const levels::RoutingOutcome out = levels::RouteNextLevel({currentLevel(), n, blockJustClosed});
    if (out.showPopUp) {
        setActive(popUpforLvlComplete, true);
        Invoke("GotoLvlSelection", 2.5f);
    }
    if (out.blockCompletion && save) progress::ApplyBlockCompletion(prefsOf(*this), *save);
    if (!out.scene.empty()) loadScene(out.scene.c_str(), false);
}

void LevelManager::NextLvlClick() {
    // BeginLeaving stands last because it claims the departure: a press refused by the earlier
    // tests must leave it free for the other exits.
    if (currentLevel() <= progress::kLastLevel && !isNextClick && BeginLeaving()) {
        PrefStore& prefs = prefsOf(*this);
        if (prefs.getInt("Tutorial", 0) == 0) prefs.setInt("Tutorial", 1);
        const progress::SuccessResult r = recordSuccess(true);
        // A wrap has already loaded "GamePlay" inside recordSuccess, so routing would request a
        // second scene. Otherwise the block closes only if this success added the entry: growing
        // from 39 to 40 gives true, finishing an already listed level at 40 gives false.
        if (!r.wrapped) {
            SaveValues* save = SaveValues::instance();
            const size_t n = save ? save->unlockLvl.size() : 0;
            RouteToNextLevel(r.newlyListed && (n == 40 || n == 80));
        }
        isNextClick = true;
    }
    if (gameplay::AdManagerLive()) {
        gameplay::HideAdmobRect();
        gameplay::HideAdmobBanner();
    }
}

// The pop-up's timer calls this after the departure was claimed, so it loads without BeginLeaving,
// which would return false.
void LevelManager::GotoLvlSelection() {
    setActive(popUpforLvlComplete, false);
    SaveValues::isBackFromGameplay = true;
    loadScene("MainMenu", false);
    gameplay::HideAdmobRect();
}

void LevelManager::GotoHomeFromLevelComp() {
    if (BeginLeaving()) {
        world().time().timeScale = 1.f;
        loadScene("MainMenu", true);
        // Passing false keeps a wrap on the last level from loading "GamePlay" against the menu
        // load just requested.
        recordSuccess(false);
        Splash::isBackFromGameplay = true;
    }
    gameplay::HideAdmobRect();
}

void LevelManager::RestartClick() {
    if (BeginLeaving()) {
        // The pause panel leaves the scale at 0, so it is restored before the load. The stored
        // level number is untouched, which makes the same level come back.
        world().time().timeScale = 1.f;
        loadScene("GamePlay", true);
    }
    gameplay::HideAdmobBanner();
    gameplay::HideAdmobRect();
}

// Unlike GotoHomeFromLevelComp, this records no success, so the stored level stays as it is.
void LevelManager::MainMenuClick() {
    if (BeginLeaving()) {
        world().time().timeScale = 1.f;
        loadScene("MainMenu", true);
        Splash::isBackFromGameplay = true;
    }
    gameplay::HideAdmobRect();
}

void LevelManager::SettingPanelClick() {
    setActive(SettingPanel, true);
    if (garageOrbit* orbit = RotatCamera.get()) orbit->setEnabled(false);
    if (gameplay::AdManagerLive()) gameplay::HideAdmobRect();
}

void LevelManager::SettingPanelClose() {
    setActive(SettingPanel, false);
    // The orbit camera comes back unless another panel still holds the game.
    if (!isActive(PausePanel) && !completed_)
        if (garageOrbit* orbit = RotatCamera.get()) orbit->setEnabled(true);
}

void LevelManager::PasueBtnClick() {
    if (garageOrbit* orbit = RotatCamera.get()) orbit->setEnabled(false);
    setActive(PausePanel, true);
    gameplay::ShowAdmobInterstitial();
    gameplay::HideAdmobBanner();
    gameplay::ShowAdmobRect();
    world().time().timeScale = 0.f;
}

void LevelManager::ResumeBtn() {
    setActive(PausePanel, false);
    if (garageOrbit* orbit = RotatCamera.get()) orbit->setEnabled(true);
    world().time().timeScale = 1.f;
    gameplay::HideAdmobBanner();
    gameplay::HideAdmobRect();
}

void LevelManager::SkipLevelClick() {
    // With no video to show (no ads configured, offline, none loaded yet) the offer says
    // so instead of doing nothing.
    if (!gameplay::RewardedVideoReady()) {
        if (GameObject* n = noVideoNotice.get()) {
            n->setActive(true);
            // A second press restarts the delay: with presses at 0 s and 2 s the notice goes at
            // 4.5 s, not 2.5 s.
            CancelInvoke("HideNoVideoNotice");
            Invoke("HideNoVideoNotice", 2.5f);
        }
        return;
    }
    gameplay::ShowRewardedNimboElseAdmob();
}

void LevelManager::HideNoVideoNotice() {
    if (GameObject* n = noVideoNotice.get()) n->setActive(false);
}

void LevelManager::AfterRewardSkipLvl() {
    PrefStore& prefs = prefsOf(*this);
    if (Text* t = SkiplvlTxt.get()) t->text = std::to_string(prefs.getInt("SkipCounter", 0));
    if (!BeginLeaving()) return;
    const int l = currentLevel();
    // The last level has no successor, so it loads again: with 100 levels, 98 becomes 99 and 99
    // stays 99. A skip moves the number without recording a success.
    if (l < levelObj.size() - 1) setCurrentLevel(l + 1);
    loadScene("GamePlay", true);
}

void LevelManager::ButtonClick() {
    if (GameSound* sm = GameSound::get()) sm->PlaySlot(GameSound::Slot::button);
}

// Awake has already set leaving_ on this path, so the menu is loaded directly.
void LevelManager::ReturnAfterLoadError() {
    SaveValues::isBackFromGameplay = true;
    Splash::isBackFromGameplay = true;
    loadScene("MainMenu", false);
}

}  // namespace bp
