// On every level cell: the cell just pressed is the event system's selection, and its
// name is the level number.
#pragma once

#include <optional>
#include <string_view>

#include "core/Component.h"

class LevelClickScript : public bp::Component {
    BP_COMPONENT(LevelClickScript)
    BP_OPS(LevelClickScript, BP_OP(LevelClickScript, LevelClick))

  public:
    void LevelClick();

    // The level a cell name stands for: decimal digits only ("07", "45"), below 1000.
    static std::optional<int> LevelFromName(std::string_view name);
};
