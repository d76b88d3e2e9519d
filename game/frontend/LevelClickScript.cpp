/*
 * Starts the level behind a pressed cell: the event system's selected object supplies a name, the
 * name is parsed to a number, and the grid in LevelSelectionManager::Instance decides whether that
 * level may start.
 */
#include "game/frontend/LevelClickScript.h"

#include <charconv>

#include "core/Log.h"
#include "core/World.h"
#include "game/frontend/LevelSelectionManager.h"
#include "ui/EventSystem.h"

std::optional<int> LevelClickScript::LevelFromName(std::string_view name) {
    if (name.empty() || name.size() > 3) return std::nullopt;
    for (char c : name)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    // The result needs no check: one to three digits always fit an int, and "07" gives 7.
    std::from_chars(name.data(), name.data() + name.size(), value);
    return value;
}

void LevelClickScript::LevelClick() {
    const bp::EventSystem* events = world().service<bp::EventSystem>();
    const bp::GameObject* selected = events ? events->selected() : nullptr;
    if (!selected) return;
    std::optional<int> level = LevelFromName(selected->name);
    if (!level) {
        bp::logWarn("level grid: the cell '%s' is not named by a level number; nothing started",
                    selected->name.c_str());
        return;
    }
    if (LevelSelectionManager* grid = LevelSelectionManager::Instance.get()) grid->SelectLvl(*level);
}
