// The gameplay tutorial: on levels 0-4 it shows one hint at a time, hides the controls
// that are not being taught, and waits for the player to do what the hint points at.
// The driving controls, the bus's prompt volumes and the orbit camera report the
// player's actions here through TutorialSteps.
//
// Two rules on top of the lesson sequences keep a player from ever being stuck:
// a hint's own control is always visible while the hint is up (it is brought out of a
// hidden group if need be), and when a lesson's action is done every control it hid
// comes back and the lesson's step flag is written.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "game/vehicle/TutorialSteps.h"

namespace bp {

class GamePlayTutManager : public Component, public TutorialSteps {
    BP_COMPONENT(GamePlayTutManager)
    BP_OPS(GamePlayTutManager, BP_OP(GamePlayTutManager, SpeedActionCall),
           BP_OP(GamePlayTutManager, SpeedAction), BP_OP(GamePlayTutManager, AfterSpeedActionCall),
           BP_OP(GamePlayTutManager, AfterSpeedAction), BP_OP(GamePlayTutManager, ShowGearBox),
           BP_OP(GamePlayTutManager, GearBoxAction), BP_OP(GamePlayTutManager, ShowSteering),
           BP_OP(GamePlayTutManager, ShowSteeringAction), BP_OP(GamePlayTutManager, PressSteering),
           BP_OP(GamePlayTutManager, PressSteeringAction), BP_OP(GamePlayTutManager, PressGearBox),
           BP_OP(GamePlayTutManager, PressGearBoxAction), BP_OP(GamePlayTutManager, ShowBreak),
           BP_OP(GamePlayTutManager, ShowBreakAction), BP_OP(GamePlayTutManager, PressBreak),
           BP_OP(GamePlayTutManager, PressBreakBoxAction), BP_OP(GamePlayTutManager, ShowAcceleration))

  public:
    // Set when created, never cleared; a destroyed manager reads as absent.
    static inline Ref<GamePlayTutManager> instance;

    // Hint overlays: [0] turn the camera, [1] accelerate, [2] steer, [3] direction, [4] brake.
    std::vector<Ref<GameObject>> ObjTutorial;
    // Hint panels shown with the accelerate hint; [0] is the one shown.
    std::vector<Ref<GameObject>> PanelTutorial;
    // Seconds; [2] is the pause before the gear hint and before reacting to a steering
    // or direction press.
    std::vector<float> timer = {0.f, 0.f, 1.f};
    // The group of regular driving controls the lessons hide.
    Ref<GameObject> MainControl;
    // Controls hidden while a hint is up, entries 0-7 (the scene says which is which).
    std::vector<Ref<GameObject>> HidegearBoxActive;
    // The control each hint overlay points at, by overlay index (empty: the screen).
    std::vector<Ref<GameObject>> hintedControl;

    bool isfirst = false;
    bool issecond = false;
    bool isthird = false;
    bool isfourth = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void remapRefs(const CloneMap& map) override;

    void SpeedActionCall() override;
    void SpeedAction();
    void AfterSpeedActionCall() override;
    void AfterSpeedAction();
    void ShowGearBox();
    void GearBoxAction();
    void ShowSteering() override;
    void ShowSteeringAction();
    void PressSteering() override;
    void PressSteeringAction();
    void PressGearBox() override;
    void PressGearBoxAction();
    void ShowBreak() override;
    void ShowBreakAction();
    void PressBreak() override;
    void PressBreakBoxAction();
    void ShowAcceleration();

    GameObject* mainControl() const override { return MainControl.get(); }

    // The level this manager teaches on, or -1 when it has no lesson to give there.
    int lessonLevel() const { return lesson_; }
    // The lesson's action has been done and every hidden control is back.
    bool lessonDone() const { return done_; }

  private:
    int level() const;
    void hideAll(std::vector<Ref<GameObject>>& list);
    void hideEntry(size_t i);
    void showHint(int index);
    void reveal(GameObject* control);
    void completeLesson();
    void keepBarrier();
    void writeFlag(const char* key, int value);
    int flag(const char* key) const;

    int startLevel_ = -1;
    int lesson_ = -1;         // the level whose lesson runs in this load, -1 none
    bool finalStep_ = false;  // the taught action is done; the next accelerate ends the lesson
    bool done_ = false;
    bool reopened_ = false;                        // this load wrote 0 to the accelerate step
    std::vector<Ref<GameObject>> hiddenByReveal_;  // what the lesson hid, to show again
};

}  // namespace bp
