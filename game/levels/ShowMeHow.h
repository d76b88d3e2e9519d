// "Show me how": on a level the player has failed, the pause panel offers a demonstration.
// The offer reloads the level with the autopilot (RoutePilot, the reference-route driver
// levelcheck proves every level with) at the wheel while the player watches from a camera
// drawn back for an overview, under a "DEMONSTRATION" banner. Once the bus has parked
// (or on any key, touch or gamepad button, or the banner's SKIP) the level loads again
// for the player.
//
// The demonstration's drive counts for nothing: the level controller and the bus know it
// (LevelLink::demonstrating) and record no failure, completion or stars, raise no
// analytics event and show no ad; the tutorial stays asleep, so no lesson is marked.
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/RunState.h"
#include "ui/Text.h"

class SaveValues;

namespace bp {

class ShowMeHow : public Component {
    BP_COMPONENT(ShowMeHow)
    BP_OPS(ShowMeHow, BP_OP(ShowMeHow, ShowMeHowClick), BP_OP(ShowMeHow, SkipDemonstration),
           BP_OP(ShowMeHow, HandBack))
  public:
    // Scene-local: set when created, empty once the scene is gone.
    static inline Ref<ShowMeHow> instance;
    // The level the next "GamePlay" load demonstrates, -1 for none; that load consumes it.
    static inline int requestedLevel = -1;
    static inline const RunStateReset resetRunFlags{[] { requestedLevel = -1; }};

    Ref<GameObject> offerButton;  // on the pause panel; shown only where the offer stands
    Ref<GameObject> banner;       // the demonstration's label and its skip button
    Ref<Text> bannerText;
    Ref<GameObject> cameraPivot;     // the orbit camera's pivot; its scale sets the view's reach
    float overviewScale = 2.3f;      // the pivot's scale during the demonstration (the game's is 1.7)
    float inputGraceSeconds = 0.5f;  // game seconds in which input does not skip: the press
                                     // that asked for the demonstration may still be ending
    float parkedSeconds = 2.5f;      // the parked bus stays in view this long
    float timeLimit = 300.f;         // game seconds; a drive that has not parked by then ends

    // Whether the demonstration is offered on `level`: the player has failed it, as the
    // failed list records it (a crash lists a level that is not already completed).
    static bool Offered(const SaveValues* save, int level);

    bool demonstrating() const { return demonstrating_; }
    // The demonstration's bus has come into the bay without touching anything.
    bool parked() const { return parked_; }

    void Awake() override;
    void Update() override;
    void remapRefs(const CloneMap& map) override;

    // The pause panel's button: reloads the level as a demonstration.
    void ShowMeHowClick();
    // The banner's button (and any input): ends the demonstration at once.
    void SkipDemonstration();
    // Loads the level again for the player; once.
    void HandBack();

  private:
    bool offeredHere() const;
    bool skipInput() const;
    void begin();

    bool demonstrating_ = false;
    bool started_ = false;
    bool parked_ = false;
    bool handingBack_ = false;
    double startTime_ = 0;
};

}  // namespace bp
