/*
 * Builds one mode's grid of level cells and starts the level picked from it. Start runs InitLvls,
 * which turns the mode flags in SaveValues into a block of level numbers and dresses each cell
 * from the unlocked and failed lists. A cell's name carries its level number, which
 * LevelClickScript parses and hands to SelectLvl on Instance. The mode flags therefore have to be
 * set before the grid's Start, as ModeSelection::ClickOnMode does.
 */
#include "game/frontend/LevelSelectionManager.h"

#include <algorithm>

#include "core/Log.h"
#include "core/World.h"
#include "game/frontend/FrontendCalls.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/MyExtensions.h"
#include "game/levels/StarRating.h"
#include "game/state/GameStats.h"
#include "game/state/Progress.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "prefs/PrefStore.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

std::string twoDigits(int n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

}  // namespace

int BestStars(const bp::PrefStore& prefs, int level) {
    // Clamped so a stored value outside the range still fits the star row: 7 reads as 3 and -1 as
    // 0.
    return std::clamp(prefs.getInt(levels::bestStarsKey(level), 0), 0, 3);
}

std::string LevelSelectionManager::HeaderText(int n) {
    return "LEVEL " + twoDigits(n);
}

std::string LevelSelectionManager::CellName(int level, bool classic) {
    return classic ? twoDigits(level) : std::to_string(level);
}

std::string LevelSelectionManager::CellLabel(int level) {
    // The test is below 9, not 10, because the label is one higher than the level: 8 gives "09"
    // and 9 gives "10".
    return level < 9 ? "0" + std::to_string(level + 1) : std::to_string(level + 1);
}

void LevelSelectionManager::Awake() {
    Instance = this;
    GameStats* stats = GameStats::Instance.get();
    if (bp::Text* header = totalLvlsUnlock.get())
        header->text = HeaderText((stats ? stats->UnlockLevel() : 0) + 1);
}

void LevelSelectionManager::remapRefs(const bp::CloneMap& map) {
    map.apply(lvlPrefab);
    map.apply(lvlContent);
    map.apply(totalLvlsUnlock);
}

void LevelSelectionManager::InitLvls() {
    bp::GameObject* prefab = lvlPrefab.get();
    bp::GameObject* content = lvlContent.get();
    if (!prefab || !content) {
        bp::logError("LevelSelectionManager on '%s': %s is not set; no cells built",
                     gameObject().path().c_str(), !prefab ? "the cell template" : "the cell container");
        return;
    }
    const SaveValues* save = SaveValues::instance();
    static const std::vector<int> none;
    const std::vector<int>& unlocked = save ? save->unlockLvl : none;
    const std::vector<int>& failed = save ? save->FailedLvl : none;
    const bp::PrefStore* prefs = world().service<bp::PrefStore>();
    // With no mode chosen (a grid opened some other way) the cells are the classic block.
    const int base = SaveValues::isClassicMode     ? 0
                     : SaveValues::isModernMode    ? 40
                     : SaveValues::isChallengeMode ? 80
                                                   : 0;
    // True with no mode chosen as well. Only this block pads names, as the others start at 40 and
    // 80 and have two digits already.
    const bool classic = base == 0;
    const std::string openLook = typeSprite.size() > 0 ? typeSprite[0] : std::string();
    const std::string failedLook = typeSprite.size() > 3 ? typeSprite[3] : openLook;

    for (int b = 0; b < totalLvls; ++b) {
        bp::GameObject& cell = world().instantiate(*prefab, content);
        cell.setActive(true);
        // Numbers run on across the blocks: in the modern grid b = 5 gives level 45, the number
        // looked up in the progress lists and the star keys.
        val = base + b;
        cell.name = CellName(val, classic);
        bp::GameObject* number = cell.findChild("LvlNo");
        if (number) {
            if (auto* t = number->getComponent<bp::Text>()) t->text = CellLabel(val);
            // Hidden until one of the passes below finds the level playable, so a locked cell
            // keeps the template's icon and shows no number.
            number->setActive(false);
        }
        bp::GameObject* iconObj = Tarvo::Extensions::FindChildRecursive(cell, "StatusIcon");
        bp::Image* icon = iconObj ? iconObj->getComponent<bp::Image>() : nullptr;
        bool playable = false;
        // The first level of each block is open without being on a list.
        if (val == 0 || val == 40 || val == 80) {
            if (icon) icon->sprite = openLook;
            if (number) number->setActive(true);
            playable = true;
        }
        for (int u : unlocked)
            if (u == val) {
                if (icon) {
                    icon->sprite = openLook;
                    icon->color.w = 1.f;
                }
                if (number) number->setActive(true);
                playable = true;
            }
        // Runs after the unlocked pass, so a level on both lists, such as 5, ends with the failed
        // look and its red tint.
        for (int f : failed)
            if (f == val && val != 0 && val != 20 && val != 40) {
                if (number) number->setActive(true);
                if (icon) {
                    icon->sprite = failedLook;
                    icon->color = bp::Color(1.f, 0.f, 0.f, 1.f);
                }
                playable = true;
            }
        if (bp::GameObject* stars = cell.findChild("Stars")) {
            stars->setActive(playable);
            const int earned = prefs ? BestStars(*prefs, val) : 0;
            // With 2 earned, images 0 and 1 get starOn and image 2 gets starOff.
            for (size_t s = 0; s < stars->childCount(); ++s)
                if (auto* img = stars->child(s)->getComponent<bp::Image>())
                    img->sprite = static_cast<int>(s) < earned ? starOn : starOff;
        }
    }
}

void LevelSelectionManager::SelectLvl(int lvl) {
    const SaveValues* save = SaveValues::instance();
    GameStats* stats = GameStats::Instance.get();
    if (!save || !stats) {
        bp::logError("LevelSelectionManager: %s; level %d not started",
                     !save ? "no SaveValues" : "no GameStats", lvl);
        return;
    }
    // Refused before anything changes, so the current level, the overlay and the grid stay as they
    // were.
    if (progress::IsChoiceRefused(*save, lvl, stats->Tutorial())) return;
    stats->CurrentLevel(lvl);
    frontend::buttonClick();
    if (MenuManager* menu = MenuManager::instance.get(); menu && menu->loading)
        menu->loading->setActive(true);
    world().loadSceneAsync(kGameplayScene);
    gameObject().setActive(false);
}

void LevelSelectionManager::Back(bp::GameObject* obj) {
    if (obj) obj->setActive(false);
    if (MenuManager* menu = MenuManager::instance.get())
        frontend::show(menu->modeSelectionPanel, true, "mode selection panel");
    // MainMenuScript::Start reads this flag to choose the opening panel, so leaving the grid
    // clears the return from gameplay.
    Splash::isBackFromGameplay = false;
}
