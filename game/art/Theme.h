// The three looks of the levels, one enum for the level files and the art: a daytime
// city car park, an evening business district and a night port yard. Plain data, so
// the level parser can use it without the renderer.
#pragma once

namespace bp::art {

enum class Theme { CityDay, BusinessEvening, PortNight };

}  // namespace bp::art
