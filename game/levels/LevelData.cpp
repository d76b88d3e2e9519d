// Names and defaults of the level data's enumerations.
#include "game/levels/LevelData.h"

#include <cstdio>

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
    switch (s) {
        case Shape::Cone:
            return {0.5f, 0.75f, 0.5f};
        case Shape::Bollard:
            return {0.25f, 1.0f, 0.25f};
        case Shape::Cylinder:
            return {0.6f, 1.0f, 0.6f};
        case Shape::Barrier:
            return {2.0f, 1.0f, 0.5f};  // a water-filled road barrier
        case Shape::Car:
            return {1.9f, 1.5f, 4.5f};
        case Shape::Box:
        case Shape::Wall:
        case Shape::Kerb:
            break;
    }
    return {1.f, 1.f, 1.f};
}

std::string levelFileName(int level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "level_%03d.json", level);
    return buf;
}

}  // namespace levels
