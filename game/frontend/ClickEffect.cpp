#include "game/frontend/ClickEffect.h"

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"

void ClickEffect::remapRefs(const bp::CloneMap& map) {
    map.apply(UpDownPanel);
    map.apply(LeftRightPanel);
    map.apply(CanvasPanel);
}

void ClickEffect::ChangePanel(bp::GameObject* panel) {
    StartCoroutine(changeRoutine(panel));
}

void ClickEffect::ClosePanel(bp::GameObject* panel) {
    StartCoroutine(closeRoutine(panel));
}

bp::Routine ClickEffect::changeRoutine(bp::Ref<bp::GameObject> panel) {
    co_await bp::WaitForSecondsRealtime{kOpenDelay};
    // Switched off and on again so the sweep starts over even when it was still showing.
    if (bp::GameObject* fx = LeftRightPanel.get()) {
        fx->setActive(false);
        fx->setActive(true);
    }
    // The panel may have gone with its scene while we waited.
    if (bp::GameObject* p = panel.get())
        p->setActive(true);
    else
        bp::logError("ClickEffect on '%s': the panel to open is gone", gameObject().path().c_str());
}

bp::Routine ClickEffect::closeRoutine(bp::Ref<bp::GameObject> panel) {
    if (bp::GameObject* fx = UpDownPanel.get()) fx->setActive(true);
    co_await bp::WaitForSecondsRealtime{kCloseDelay};
    if (bp::GameObject* fx = UpDownPanel.get()) fx->setActive(false);
    if (bp::GameObject* p = panel.get())
        p->setActive(false);
    else
        bp::logError("ClickEffect on '%s': the panel to close is gone", gameObject().path().c_str());
}
