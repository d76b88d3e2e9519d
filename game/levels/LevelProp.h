// What a piece of a level is, for the art: the shape or decoration kind, its size and
// the level's theme. The builder puts one on every obstacle, decoration, the barrier
// and the ground; a visualiser walks the level and gives each a model. Physics never
// reads it.
#pragma once

#include <string>

#include "core/Component.h"
#include "game/levels/LevelData.h"

namespace levels {

class LevelProp : public bp::Component {
    BP_COMPONENT(LevelProp)

  public:
    std::string kind;  // a shape name ("cone"), a decoration kind ("tree"), "barrier_arm", "ground"
    Float3 size;       // metres, x width, y height, z length; 0 = the art's own default
    Theme theme = Theme::CityDay;
    bool solid = false;  // it has a collider tagged "probe"
};

}  // namespace levels
