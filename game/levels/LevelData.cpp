// Names and defaults of the level data's enumerations.
#include "game/levels/LevelData.h"

#include <cstdio>

#include "game/art/PropKinds.h"

namespace levels {

std::string_view shapeName(Shape s) {
    return kShapeNames[static_cast<size_t>(s)];
}

std::string_view themeName(Theme t) {
    return kThemeNames[static_cast<size_t>(t)];
}

bool isRound(Shape s) {
    return s == Shape::Cylinder || s == Shape::Cone || s == Shape::Bollard;
}

bool sizeRequired(Shape s) {
    return s == Shape::Box || s == Shape::Wall || s == Shape::Kerb;
}

Float3 defaultSize(Shape s) {
    // Every shape is a kind the art draws, so the table has it (the level art's tests
    // hold that).
    const bp::art::PropKind* k = bp::art::findPropKind(shapeName(s));
    return k ? Float3{k->width, k->height, k->length} : Float3{1.f, 1.f, 1.f};
}

std::string levelFileName(int level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "level_%03d.json", level);
    return buf;
}

}  // namespace levels
