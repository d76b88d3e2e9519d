// Every kind of piece a level can hold and the art draws (the obstacle shapes, the
// barrier's parts, the ground, the scenery), with the size a piece of that kind gets on
// an axis its file leaves at 0 and how many variants it has. The level files' shapes
// take their default sizes from here too, so the parser and the models agree. Plain
// data: the level parser uses it without the renderer.
#pragma once

#include <string_view>
#include <vector>

namespace bp::art {

struct PropKind {
    const char* name;
    float width, height, length;  // metres: x, y, z
    unsigned variants;            // colour and detail variants (at least 1)
};

const std::vector<PropKind>& propKinds();
// Null for a kind with no art.
const PropKind* findPropKind(std::string_view name);

}  // namespace bp::art
