/*
 * Chooses the menu's opening panel, asks for the saved progress to be loaded, and answers the
 * play, exit and settings buttons. Panels are reached through MenuManager::instance, which has to
 * be set before Start runs. A return from gameplay, flagged in either SaveValues or Splash, opens
 * the mode selection instead of the main panel.
 */
#include "game/frontend/MainMenuScript.h"

#include "core/Log.h"
#include "core/World.h"
#include "game/frontend/FrontendCalls.h"
#include "game/frontend/MenuManager.h"
#include "game/state/Progress.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "prefs/PrefStore.h"

void MainMenuScript::Start() {
    MenuManager* menu = MenuManager::instance.get();
    if (!menu) {
        bp::logError("MainMenuScript on '%s': no MenuManager in the scene", gameObject().path().c_str());
        return;
    }
    if (SaveValues::isBackFromGameplay || Splash::isBackFromGameplay) {
        frontend::show(menu->mainMenupanel, false, "main menu panel");
        frontend::show(menu->modeSelectionPanel, true, "mode selection panel");
    } else {
        frontend::show(menu->mainMenupanel, true, "main menu panel");
        frontend::show(menu->modeSelectionPanel, false, "mode selection panel");
    }
    SaveValues* save = SaveValues::instance();
    bp::PrefStore* prefs = world().service<bp::PrefStore>();
    // Checked after the panels are set, so the menu still opens when progress cannot be loaded.
    if (!save || !prefs) {
        bp::logError("MainMenuScript: %s; the saved progress is not loaded",
                     !save ? "no SaveValues is alive" : "no preference store");
        return;
    }
    progress::LoadProgressOnce(*prefs, *save);
    Splash::isoneTime = true;
}

void MainMenuScript::remapRefs(const bp::CloneMap& map) {
    map.apply(player);
}

void MainMenuScript::PlayBtnClick() {
    MenuManager* menu = MenuManager::instance.get();
    if (!menu) return;
    // ModeSelection::BackFromModeSelection is the way back: it shows the main panel and its own
    // player reference again.
    frontend::show(menu->modeSelectionPanel, true, "mode selection panel");
    frontend::show(menu->mainMenupanel, false, "main menu panel");
    frontend::show(player, false, "menu bus");
}

void MainMenuScript::ExitbtnClick() {
    MenuManager* menu = MenuManager::instance.get();
    if (!menu) return;
    frontend::show(menu->ExitPannel, true, "exit confirmation");
    // MenuManager::ExitNo puts the banner back and hides the rectangle again, so the two methods
    // have to be changed together.
    frontend::adManager(world(), "HideAdmobBanner");
    frontend::adManager(world(), "ShowAdmobRect");
    frontend::adManager(world(), "ShowAdmobInterstitial");
}

void MainMenuScript::SettingBtnCick() {
    if (MenuManager* menu = MenuManager::instance.get())
        frontend::show(menu->settingPanel, true, "settings panel");
}
