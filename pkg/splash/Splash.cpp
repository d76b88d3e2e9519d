/*
 * Seeds preferences as it awakes, then runs a timed coroutine that switches on two objects and
 * moves to the next scene.
 */
#include "pkg/splash/Splash.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"
#include "prefs/PrefStore.h"

namespace TarvoPkg {

void Splash::Awake() {
    bp::PrefStore* prefs = world().service<bp::PrefStore>();
    if (!prefs) return;
    if (!prefs->hasKey("SetSound")) prefs->setFloat("SetSound", 1.f);
    if (!prefs->hasKey("SetMusic")) prefs->setFloat("SetMusic", 1.f);
}

void Splash::remapRefs(const bp::CloneMap& map) {
    map.apply(userReportingPanel);
    map.apply(pkgManagerObj);
}

// The name is taken by value so the coroutine keeps its own copy across the waits; a reference to
// the caller's temporary would dangle.
bp::Routine Splash::SwitchScene(std::string sceneName) {
    co_await bp::WaitForSeconds{kFirstWait};
    // A missing object is logged and the loop goes on, so the next scene is still reached.
    for (auto* r : {&userReportingPanel, &pkgManagerObj}) {
        if (bp::GameObject* o = r->get())
            o->setActive(true);
        else
            bp::logError("package splash: %s is not set in the start scene",
                         r == &userReportingPanel ? "the user-report panel" : "the package manager object");
    }
    co_await bp::WaitForSeconds{kSecondWait};
    if (!world().hasScene(sceneName)) {
        bp::logError("package splash: there is no scene \"%s\" to go on to", sceneName.c_str());
        co_return;
    }
    world().loadScene(sceneName);
}

}  // namespace TarvoPkg
