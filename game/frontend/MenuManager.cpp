/*
 * Holds the menu's panels for the other scripts and carries out the exit confirmation's answers.
 * Awake publishes the manager in instance, which MainMenuScript reads in its Start.
 */
#include "game/frontend/MenuManager.h"

#include "core/Log.h"
#include "core/World.h"
#include "device/AppExit.h"
#include "game/frontend/FrontendCalls.h"
#include "game/frontend/SoundManager.h"
#include "prefs/PrefStore.h"

void MenuManager::Awake() {
    instance = this;
}

void MenuManager::Start() {
    frontend::adManager(world(), "ShowAdmobBanner");
    if (SoundManager* sm = SoundManager::Instance.get())
        if (bp::AudioSource* bgm = sm->bgmSource.get())
            bgm->setVolume(
                frontend::storedVolume(world().service<bp::PrefStore>(), frontend::kMusicVolumeKey));
}

void MenuManager::remapRefs(const bp::CloneMap& map) {
    // A list of pointers, so apply works on the members themselves and not on copies.
    for (auto* r :
         {&levelSelectionpanel, &mainMenupanel, &ExitPannel, &settingPanel, &loading, &modeSelectionPanel})
        map.apply(*r);
    for (auto& r : modeSelected) map.apply(r);
}

void MenuManager::ExitYes() {
    if (bp::PrefStore* prefs = world().service<bp::PrefStore>()) prefs->commitFrame();
    bp::Log::get().info("menu: exit confirmed");
    if (bp::AppExit* app = world().service<bp::AppExit>())
        app->requestExit(0);
    else
        bp::logWarn("menu: nothing to end (no application exit service)");
}

// Undoes MainMenuScript::ExitbtnClick: the rectangle goes and the banner returns. The main panel
// was not hidden there, so it needs no showing here.
void MenuManager::ExitNo() {
    frontend::show(ExitPannel, false, "exit confirmation");
    frontend::adManager(world(), "ShowAdmobBanner");
    frontend::adManager(world(), "HideAdmobRect");
}

void MenuManager::ButtonClick() {
    frontend::buttonClick();
}
