#include "game/levels/GamePlayTutManager.h"

#include <cstddef>

#include "core/World.h"
#include "game/levels/LevelManager.h"
#include "game/levels/TutorialLessons.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/LevelLink.h"
#include "prefs/PrefStore.h"

namespace bp {

namespace {

void setActive(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

}  // namespace

int GamePlayTutManager::flag(const char* key) const {
    const PrefStore* prefs = world().service<PrefStore>();
    return prefs ? prefs->getInt(key, 0) : 0;
}

void GamePlayTutManager::writeFlag(const char* key, int value) {
    if (PrefStore* prefs = world().service<PrefStore>()) prefs->setInt(key, value);
}

int GamePlayTutManager::level() const {
    return flag("currentLevel");
}

void GamePlayTutManager::Awake() {
    instance = this;
    TutorialSteps::live = this;
}

void GamePlayTutManager::remapRefs(const CloneMap& map) {
    for (auto* list : {&ObjTutorial, &PanelTutorial, &HidegearBoxActive, &hintedControl})
        for (auto& r : *list) map.apply(r);
    map.apply(MainControl);
}

void GamePlayTutManager::Start() {
    // The level controller marks the lessons already behind the player first, so what
    // is read here is final.
    if (LevelLink* link = LevelLink::get()) link->PrepareLevel();
    const int l = level();
    startLevel_ = l;
    const tutorial::Flags flags = tutorial::readFlags(*world().service<PrefStore>());
    lesson_ = tutorial::lessonRuns(l, flags) ? l : -1;

    if (l == 0 && flag("SpeedActionDone") != 1) {
        showHint(1);
        setActive(MainControl, false);
        finalStep_ = true;  // the first press of the accelerator is the lesson
    }
    if (l == 1 && flag("PressGearBox") != 1) {
        ShowGearBox();
        hideEntry(0);
        hideEntry(1);
    }
    // Only while the level's own lesson is still to learn: otherwise no prompt volume
    // would react, and the controls would stay hidden for the whole level.
    if ((l == 2 && flag("SecondAction") != 1) || (l == 3 && flag("PressBreak") != 1)) {
        if (l == 3) keepBarrier();
        showHint(1);
        setActive(MainControl, false);
        writeFlag("SpeedActionDone", 0);
        reopened_ = true;
    }
    if (l == 4 && flag("AfterCamRotate") != 1) {
        showHint(0);
        setActive(MainControl, false);
    }
}

// The level controller lays out level 3 as it is once the brake is learned; the lesson
// needs the barrier the brake opens.
void GamePlayTutManager::keepBarrier() {
    LevelManager* lm = LevelManager::instance.get();
    GameObject* level = lm ? lm->currentobj.get() : nullptr;
    if (!level) return;
    if (GameObject* barrier = level->child(1)) barrier->setActive(true);
    if (GameObject* after = level->child(2)) after->setActive(false);
}

void GamePlayTutManager::OnDestroy() {
    // A lesson left half-way (restart, crash, menu) must not turn the level-0 lesson,
    // learned long ago, back on: the accelerate step it re-opened is closed again.
    if (reopened_ && !done_ && startLevel_ >= 1) writeFlag("SpeedActionDone", 1);
}

// Hides entry `i` of the hidden-control list; only what was showing comes back later
// (a control the scene keeps hidden, such as a settings button with no panel, stays so).
void GamePlayTutManager::hideEntry(size_t i) {
    if (i >= HidegearBoxActive.size()) return;
    GameObject* o = HidegearBoxActive[i].get();
    if (!o || !o->activeSelf()) return;
    o->setActive(false);
    hiddenByReveal_.push_back(o);
}

void GamePlayTutManager::hideAll(std::vector<Ref<GameObject>>& list) {
    for (auto& o : list) setActive(o, false);
}

void GamePlayTutManager::showHint(int index) {
    // One hint at a time, so two lines of text never sit on top of each other.
    hideAll(ObjTutorial);
    if (index < 0 || size_t(index) >= ObjTutorial.size()) return;
    setActive(ObjTutorial[index], true);
    if (size_t(index) < hintedControl.size()) reveal(hintedControl[index].get());
}

// Makes `control` visible and usable even inside the hidden group of regular controls:
// the group is shown with its other members hidden, and they all come back with the
// lesson. Nothing above the group is touched (the level may have hidden every control).
void GamePlayTutManager::reveal(GameObject* control) {
    if (!control) return;
    control->setActive(true);
    GameObject* group = MainControl.get();
    bool inGroup = false;
    for (GameObject* p = control; p; p = p->parent()) inGroup = inGroup || p == group;
    if (!inGroup) return;
    GameObject* child = control;
    for (GameObject* p = control->parent(); p; child = p, p = p->parent()) {
        if (!p->activeSelf()) {
            for (size_t i = 0; i < p->childCount(); ++i) {
                GameObject* sibling = p->child(i);
                if (sibling && sibling != child && sibling->activeSelf()) {
                    sibling->setActive(false);
                    hiddenByReveal_.push_back(sibling);
                }
            }
            p->setActive(true);
        }
        if (p == group) break;
    }
}

void GamePlayTutManager::completeLesson() {
    if (done_) return;
    done_ = true;
    hideAll(ObjTutorial);
    hideAll(PanelTutorial);
    setActive(MainControl, true);
    for (auto& o : hiddenByReveal_) setActive(o, true);
    hiddenByReveal_.clear();
    if (const char* key = tutorial::lessonFlag(lesson_)) writeFlag(key, 1);
    writeFlag("SpeedActionDone", 1);
}

// Whether the accelerate step ends the lesson; when the pedal is already held (the
// player did not let go), the press counts at once instead of waiting for another.
static void armAccelerateStep(GamePlayTutManager& tut, bool& finalStep) {
    tut.issecond = false;
    finalStep = true;
    if (CarsController* cars = CarsController::instance.get(); cars && cars->Accelerate)
        tut.AfterSpeedActionCall();
}

void GamePlayTutManager::SpeedActionCall() {
    if (isfirst) return;
    isfirst = true;
    Invoke("SpeedAction", 1.35f);
}

void GamePlayTutManager::SpeedAction() {
    hideAll(ObjTutorial);
    setActive(MainControl, true);
    for (const char* key :
         {"AfterCamRotate", "SpeedActionDone", "SecondAction", "PressGearBox", "PressBreak"})
        writeFlag(key, 1);
    completeLesson();
}

void GamePlayTutManager::AfterSpeedActionCall() {
    if (issecond) return;
    issecond = true;
    Invoke("AfterSpeedAction", 1.2f);
}

void GamePlayTutManager::AfterSpeedAction() {
    hideAll(PanelTutorial);
    if (lesson_ >= 0 && lesson_ <= 3 && finalStep_) completeLesson();
}

void GamePlayTutManager::ShowGearBox() {
    if (isfourth) return;
    isfourth = true;
    Invoke("GearBoxAction", timer.size() > 2 ? timer[2] : 0.f);
}

void GamePlayTutManager::GearBoxAction() {
    hideAll(ObjTutorial);
    showHint(3);
}

void GamePlayTutManager::ShowSteering() {
    if (isfourth) return;
    isfourth = true;
    Invoke("ShowSteeringAction", 0.f);
    AfterSpeedAction();
    if (CarsController* cars = CarsController::instance.get()) cars->Accelerate = false;
}

void GamePlayTutManager::ShowSteeringAction() {
    hideAll(ObjTutorial);
    showHint(2);
}

void GamePlayTutManager::PressSteering() {
    // The steering lesson belongs to level 2; a wheel touched on levels 0 and 1 (where
    // its step is still open) must not start it and hide the controls there.
    if (level() != 2) return;
    if (isthird) return;
    isthird = true;
    Invoke("PressSteeringAction", timer.size() > 2 ? timer[2] : 0.f);
}

void GamePlayTutManager::PressSteeringAction() {
    setActive(MainControl, false);
    hideEntry(2);
    hideEntry(6);
    hideEntry(3);
    writeFlag("SpeedActionDone", 0);
    reopened_ = true;
    if (!PanelTutorial.empty()) setActive(PanelTutorial[0], true);
    showHint(1);
    armAccelerateStep(*this, finalStep_);
}

void GamePlayTutManager::PressGearBox() {
    if (isthird) return;
    isthird = true;
    Invoke("PressGearBoxAction", timer.size() > 2 ? timer[2] : 0.f);
}

void GamePlayTutManager::PressGearBoxAction() {
    hideAll(ObjTutorial);
    hideEntry(7);
    if (!PanelTutorial.empty()) setActive(PanelTutorial[0], true);
    showHint(1);
    writeFlag("SpeedActionDone", 0);
    reopened_ = true;
    armAccelerateStep(*this, finalStep_);
}

void GamePlayTutManager::ShowBreak() {
    if (isfourth) return;
    isfourth = true;
    Invoke("ShowBreakAction", 0.f);
}

void GamePlayTutManager::ShowBreakAction() {
    hideAll(ObjTutorial);
    showHint(4);
    if (CarsController* cars = CarsController::instance.get()) cars->Brake = true;
}

void GamePlayTutManager::PressBreak() {
    if (isthird) return;
    isthird = true;
    if (CarsController* cars = CarsController::instance.get()) cars->Brake = false;
    Invoke("PressBreakBoxAction", 0.15f);
}

void GamePlayTutManager::PressBreakBoxAction() {
    hideEntry(4);
    hideEntry(5);
    Invoke("ShowAcceleration", 1.5f);
    if (flag("PressBreak") != 1)
        if (LevelManager* lm = LevelManager::instance.get()) lm->HurdleUpAnimation();
    if (CarsController* cars = CarsController::instance.get()) cars->Accelerate = false;
}

void GamePlayTutManager::ShowAcceleration() {
    writeFlag("SpeedActionDone", 0);
    reopened_ = true;
    if (!PanelTutorial.empty()) setActive(PanelTutorial[0], true);
    showHint(1);
    armAccelerateStep(*this, finalStep_);
}

}  // namespace bp
