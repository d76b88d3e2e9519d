/*
 * Routes the back keys and the window's close request to the panel that is showing. Update turns a
 * key press into Back, which tests the panels in a fixed order, acts on the first one showing and
 * returns, so one press goes back one step. The panels come from MenuManager::instance, and the
 * closing is left to a panel's own script where there is one.
 */
#include "game/frontend/MenuKeys.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "device/AppExit.h"
#include "game/frontend/LevelSelectionManager.h"
#include "game/frontend/MainMenuScript.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/ModeSelection.h"
#include "game/frontend/SettingPanel.h"
#include "input/Input.h"
#include "pkg/report/UserReport.h"

namespace {

// A null reference counts as not showing, so a true result also lets the caller dereference the
// reference.
bool showing(const bp::Ref<bp::GameObject>& o) {
    const bp::GameObject* g = o.get();
    return g && g->activeInHierarchy();
}

}  // namespace

void MenuKeys::OnEnable() {
    // The handler is passed by name, which has to match the op listed in the header.
    if (bp::AppExit* app = world().service<bp::AppExit>()) app->setCloseHandler(*this, "OnCloseRequest");
}

void MenuKeys::OnDisable() {
    if (bp::AppExit* app = world().service<bp::AppExit>()) app->clearCloseHandler(*this);
}

void MenuKeys::Update() {
    const bp::Input* input = world().service<bp::Input>();
    if (!input) return;
    const bp::GamepadState& pad = input->gamepad();
    if (input->keyDown(bp::Key::Escape) || pad.buttonDown(bp::GamepadButton::B) ||
        pad.buttonDown(bp::GamepadButton::Back))
        Back();
}

void MenuKeys::Back() {
    MenuManager* menu = MenuManager::instance.get();
    // Nothing goes back while the loading overlay is up, since a scene load may be under way.
    if (!menu || showing(menu->loading)) return;
    // The report form sits over everything and closes first.
    if (TarvoPkg::UserReport* report = TarvoPkg::UserReport::Instance.get();
        report && showing(report->form)) {
        report->Cancel();
        return;
    }
    if (showing(menu->ExitPannel)) {
        menu->ExitNo();
        return;
    }
    if (showing(menu->settingPanel)) {
        if (auto* panel = menu->settingPanel->getComponent<SettingPanel>())
            panel->BackBtnClick();
        else
            menu->settingPanel->setActive(false);
        return;
    }
    for (auto& grid : menu->modeSelected)
        if (showing(grid)) {
            if (auto* lsm = grid->getComponent<LevelSelectionManager>())
                lsm->Back(grid.get());
            else
                grid->setActive(false);
            return;
        }
    if (showing(menu->modeSelectionPanel)) {
        if (auto* modes = menu->modeSelectionPanel->getComponent<ModeSelection>())
            modes->BackFromModeSelection();
        return;
    }
    if (showing(menu->mainMenupanel))
        if (auto* script = world().findObjectOfType<MainMenuScript>()) script->ExitbtnClick();
}

void MenuKeys::OnCloseRequest() {
    MenuManager* menu = MenuManager::instance.get();
    if (!menu) {
        // With no MenuManager there is no confirmation to open, so the exit is requested directly.
        if (bp::AppExit* app = world().service<bp::AppExit>()) app->requestExit(0);
        return;
    }
    if (showing(menu->ExitPannel)) {
        menu->ExitYes();
        return;
    }
    if (auto* script = world().findObjectOfType<MainMenuScript>(true)) {
        script->ExitbtnClick();
        return;
    }
    // There is no MainMenuScript to open the confirmation, so the close counts as a yes.
    menu->ExitYes();
}
