/*
 * Opens mode locks from the length of the unlocked list and switches between the main panel, this
 * panel and the level grids. ClickOnMode records the mode in SaveValues before it shows a grid,
 * because the grid's InitLvls reads those flags to pick its block of levels.
 */
#include "game/frontend/ModeSelection.h"

#include "core/World.h"
#include "game/frontend/FrontendCalls.h"
#include "game/frontend/MenuManager.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "ui/Button.h"

namespace {

void unlock(const bp::Ref<bp::Button>& lock) {
    bp::Button* b = lock.get();
    if (!b) return;
    b->interactable = true;
    if (bp::GameObject* icon = b->gameObject().child(0)) icon->setActive(false);
}

}  // namespace

void ModeSelection::Start() {
    SaveValues* save = SaveValues::instance();
    const size_t count = save ? save->unlockLvl.size() : 0;
    if (count >= 40 && !modeLock.empty()) unlock(modeLock[0]);
    // From 40 to 79 entries only the first lock opens; from 80 the second does too, and repeating
    // the first changes nothing.
    if (count >= 80)
        for (size_t i = 0; i < modeLock.size() && i < 2; ++i) unlock(modeLock[i]);
}

void ModeSelection::remapRefs(const bp::CloneMap& map) {
    map.apply(player);
    for (auto& r : modeLock) map.apply(r);
}

void ModeSelection::ClickOnMode(int current) {
    SaveValues::isClassicMode = current == 0;
    SaveValues::isModernMode = current == 1;
    SaveValues::isChallengeMode = current != 0 && current != 1;
    MenuManager* menu = MenuManager::instance.get();
    if (menu) {
        // The grids are all hidden first, so only the chosen one ends up open; a value such as 5
        // opens grid 2.
        for (auto& m : menu->modeSelected)
            if (bp::GameObject* o = m.get()) o->setActive(false);
        size_t index = current == 0 ? 0 : current == 1 ? 1 : 2;
        if (index < menu->modeSelected.size()) frontend::show(menu->modeSelected[index], true, "level grid");
    }
    gameObject().setActive(false);
}

void ModeSelection::BackFromModeSelection() {
    frontend::show(player, true, "menu bus");
    if (MenuManager* menu = MenuManager::instance.get())
        frontend::show(menu->mainMenupanel, true, "main menu panel");
    Splash::isBackFromGameplay = false;
    gameObject().setActive(false);
}
