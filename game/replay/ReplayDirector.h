// The replay's place in the level: the level-complete panel's "watch replay" (the
// attempt just made, shown by the next load of the scene), and while one is shown the
// way back: at its end, on the skip button or on any key, touch or click, the
// level-complete panel comes back with the attempt's stars. Nothing on the way records
// progress, a failure or stars.
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "game/replay/AttemptRecorder.h"
#include "game/replay/ReplayPlayer.h"

namespace replay {

class ReplayDirector : public bp::Component {
    BP_COMPONENT(ReplayDirector)
    BP_OPS(ReplayDirector, BP_OP(ReplayDirector, WatchReplay), BP_OP(ReplayDirector, SkipReplay))

  public:
    bp::Ref<AttemptRecorder> recorder;  // a played attempt: what "watch replay" shows
    bp::Ref<ReplayPlayer> player;       // a replay on show
    bool watch = false;                 // the replay hands back to the level-complete panel
    bp::Ref<bp::GameObject> watchBar;   // shown while a replay plays: its label and skip button
    // Real seconds after the start in which input does not skip (the tap that asked for
    // the replay may still be lifting).
    float inputGrace = 0.4f;

    void Start() override;
    void Update() override;
    void remapRefs(const bp::CloneMap& map) override;

    // Shows the attempt just made (or the one on show) again, from its start.
    void WatchReplay();
    // Ends the replay on show: back to the level-complete panel.
    void SkipReplay();

  private:
    void handBack();
    double startedAt_ = 0;
    bool handedBack_ = false;
};

}  // namespace replay
