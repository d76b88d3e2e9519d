// The package's audio object: a click on every tap on an element of the main interface
// canvas (the driving controls excepted), and the menu or gameplay music chosen by the
// active scene. One instance lives for the whole run.
#pragma once

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace TarvoPkg {

class Audio : public bp::Component {
    BP_COMPONENT(Audio)
    BP_OPS(Audio, BP_OP(Audio, SetMusic))

  public:
    // Scene names compared case-sensitively with the active scene.
    static constexpr const char* kGameplayScene = "GamePlay";
    // Tag of the root object of the canvas whose taps click.
    static constexpr const char* kClickCanvasTag = "UICanvas";
    // Parent name of the driving controls, which never click.
    static constexpr const char* kControllerButtons = "Controller Buttons";

    // The live package audio object: the first one created; later duplicates remove themselves.
    static inline bp::Ref<Audio> Instance;

    bp::Ref<bp::AudioSource> clip;   // plays the tap click (its clip comes with the scene)
    bp::Ref<bp::AudioSource> music;  // this object's music source
    bp::AudioClipPtr menuMusic;      // every scene but gameplay
    bp::AudioClipPtr gameplayMusic;

    void Awake() override;
    void Start() override;
    // Clicks when the first touch went down this frame on a selected element of the canvas.
    void Update() override;
    void remapRefs(const bp::CloneMap& map) override;

    // The two music loops, and the click on the `clip` source when it is set.
    void useClips(bp::AudioClipPtr menu, bp::AudioClipPtr gameplay, bp::AudioClipPtr click);

    // Puts the music of the active scene on `music` and starts it.
    void SetMusic();

  private:
    bool reportedNoClip_ = false;
};

}  // namespace TarvoPkg
