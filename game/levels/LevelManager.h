// Runs one level of the "GamePlay" scene: copies the level's template, puts the bus on
// its start marker, keeps the follow camera on the right target, serves the buttons of
// the heads-up display, the pause and level-complete panels and the skip-level offer,
// records a completed level and decides which scene follows (NextLevelRouting.h).
//
// Every button that leaves the level routes once: the first of next, home, restart,
// main menu, a rewarded skip or the crash's advance wins, and later presses only hide
// the ads. Every load into the scene starts at time scale 1 with the pedals and the
// steering wheel let go.
#pragma once

#include <vector>

#include "camera/FollowCamera.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/RunState.h"
#include "game/levels/LevelTemplates.h"
#include "game/levels/StarRating.h"
#include "game/state/Progress.h"
#include "game/vehicle/LevelLink.h"
#include "ui/Text.h"

namespace bp {

class garageOrbit;
class starFxController;

class LevelManager : public Component, public LevelLink {
    BP_COMPONENT(LevelManager)
    BP_OPS(LevelManager, BP_OP(LevelManager, MoveCam), BP_OP(LevelManager, FllowCam),
           BP_OP(LevelManager, HurdleUpAnimation), BP_OP(LevelManager, LevelSuccessFulCalBack),
           BP_OP(LevelManager, NextLvlClick), BP_OP(LevelManager, GotoHomeFromLevelComp),
           BP_OP(LevelManager, GotoLvlSelection), BP_OP(LevelManager, RestartClick),
           BP_OP(LevelManager, MainMenuClick), BP_OP(LevelManager, SettingPanelClick),
           BP_OP(LevelManager, SettingPanelClose), BP_OP(LevelManager, PasueBtnClick),
           BP_OP(LevelManager, ResumeBtn), BP_OP(LevelManager, SkipLevelClick),
           BP_OP(LevelManager, AfterRewardSkipLvl), BP_OP(LevelManager, HideNoVideoNotice),
           BP_OP(LevelManager, ButtonClick), BP_OP(LevelManager, LevelComplteCallBack),
           BP_OP(LevelManager, AdsCall), BP_OP(LevelManager, ReturnAfterLoadError))

  public:
    // Scene-local: set when created, empty once the scene is gone.
    static inline Ref<LevelManager> instance;
    // The level in play starts with the bus in reverse; kept across loads.
    static inline bool isreveseCheck = false;
    static inline const bp::RunStateReset resetRunFlags{[] { isreveseCheck = false; }};

    levels::LevelTemplates levelObj;  // one template per level number
    Ref<GameObject> Player;           // the bus
    Ref<GameObject> lvlCompletePanel;
    Ref<GameObject> PausePanel;
    Ref<GameObject> SettingPanel;  // the in-game settings; may be left empty
    Ref<GameObject> controlPanel;  // shown at the start of level 5
    bool isManualSetLvl = false;   // an editor-only override; never honoured in the game
    int manualLvlNo = 0;
    Ref<FollowCamera> mainCamera;
    Ref<Text> SkiplvlTxt;
    Ref<GameObject> noVideoNotice;  // "No video available": shown a moment when a skip finds none
    Ref<GameObject> reverseCamPos;  // follow target while reversing
    Ref<garageOrbit> RotatCamera;
    Ref<GameObject> parkingPanelFill;
    Ref<GameObject> popUpforLvlComplete;
    Ref<GameObject> tutorialPanel;
    Ref<GameObject> AllControlHide;
    Ref<GameObject> levelCompleteEffect;
    Ref<GameObject> lvlcompleteParticles;
    Ref<GameObject> hideButtons;
    std::vector<int> lvlSuccessParticle;
    Ref<GameObject> currentobj;
    bool isNextClick = false;
    // Set before the first frame when this load is the autopilot's demonstration of the
    // level (ShowMeHow): no controls, no pause, no completion, no ads.
    bool demonstration = false;

    // The star reveal on the level-complete panel and the label with the level's best.
    Ref<starFxController> starReveal;
    Ref<Text> bestStarsText;
    // Shown with the reason when the level cannot be built; the menu follows.
    Ref<GameObject> loadErrorPanel;
    Ref<Text> loadErrorText;

    // This load shows a recorded attempt again: the bus follows the record, a crash
    // neither fails nor advances, the heads-up display stays hidden, and the
    // level-complete panel waits for `done` and then shows the recorded `stars`.
    struct ReplayView {
        bool on = false;
        bool done = false;
        int stars = 0;
    } replay;

    void Awake() override;
    void Start() override;
    void Update() override;
    void remapRefs(const CloneMap& map) override;

    // ---- LevelLink: what the bus, the controls and the wheel ask of the level.
    // The first-frame set-up (tutorial flags, bus on the start marker, ...); runs once,
    // before the controls and the steering wheel take their start values from it.
    void PrepareLevel() override;
    bool startsInReverse() const override { return isreveseCheck; }
    void FllowCam() override;
    void setFollowTurnSpeed(float turnSpeed) override;
    bool ignoresCrash() const override;
    void BusCrashed() override;
    void AdvanceAfterCrash() override;
    void BusParked() override;
    void GotoLvlSelection() override;
    bool demonstrating() const override { return demonstration; }
    bool recordsAttempt() const override { return !replay.on; }

    void MoveCam();
    void HurdleUpAnimation();
    void LevelComplteCallBack();
    void AdsCall();
    void LevelSuccessFulCalBack();
    void NextLvlClick();
    void GotoHomeFromLevelComp();
    void RestartClick();
    void MainMenuClick();
    void SettingPanelClick();
    void SettingPanelClose();
    void PasueBtnClick();
    void ResumeBtn();
    void SkipLevelClick();
    void AfterRewardSkipLvl();
    void HideNoVideoNotice();
    void ButtonClick();
    void ReturnAfterLoadError();

    // The routing shared with the crash's advance: pop-up, block completion, next scene.
    // `blockJustClosed`: this success brought the unlocked list to 40 or 80 entries.
    void RouteToNextLevel(bool blockJustClosed);
    // Claims the one departure of this scene; false when another already left.
    bool BeginLeaving();
    bool leaving() const { return leaving_; }

    bool levelLoaded() const { return currentobj.alive(); }
    const levels::LevelData* levelData() const { return data_.get(); }
    const levels::LevelPar& par() const { return par_; }
    int lastStars() const { return stars_; }
    // Game seconds since the level's first frame.
    float levelTime() const;
    // The level's barrier has been told to open (HurdleUpAnimation).
    bool barrierRaised() const { return barrierRaised_; }

  private:
    int currentLevel() const;
    void setCurrentLevel(int level);
    void loadScene(const char* name, bool async);
    // The success bookkeeping; on the last level it wraps and, when `loadOnWrap`, loads
    // "GamePlay" for level 0.
    progress::SuccessResult recordSuccess(bool loadOnWrap);

    std::shared_ptr<const levels::LevelData> data_;
    levels::LevelPar par_;
    bool prepared_ = false;
    bool leaving_ = false;
    bool completed_ = false;
    bool barrierRaised_ = false;
    int stars_ = 0;
    double startTime_ = 0;
    float finishSeconds_ = -1.f;
};

}  // namespace bp
