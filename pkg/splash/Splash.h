// The package splash of the start scene: seeds the two package audio values on a first
// run, then after 2 s switches on the user-report facility and the package manager
// object, and after 2 s more loads the next scene.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Routine.h"

namespace TarvoPkg {

class Splash : public bp::Component {
    BP_COMPONENT(Splash)

  public:
    static constexpr float kFirstWait = 2.f;   // game seconds before the panels come on
    static constexpr float kSecondWait = 2.f;  // game seconds before the next scene
    static constexpr const char* kNextScene = "MyAds";

    bp::Ref<bp::GameObject> userReportingPanel;
    bp::Ref<bp::GameObject> pkgManagerObj;

    // "SetSound" and "SetMusic" get 1.0 only when absent, so a player's values hold
    // over a restart.
    void Awake() override;
    void Start() override { StartCoroutine(SwitchScene(kNextScene)); }
    void remapRefs(const bp::CloneMap& map) override;

    bp::Routine SwitchScene(std::string sceneName);
};

}  // namespace TarvoPkg
