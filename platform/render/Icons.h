// The interface's icons, drawn by our own code into white-on-transparent bitmaps (tint
// them with the image colour) and looked up by name:
//   arrow_left arrow_right arrow_up arrow_down pedal_accelerator pedal_brake pause play
//   gear_f gear_r lock star star_outline steering_wheel home restart settings close
//   sound_on sound_off music video check chart bell
// Game code may add its own sprites under new names (registerSprite); the UI's Image
// component looks names up here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "render/Sprite.h"

namespace bp {

class Icons {
  public:
    static constexpr int kSize = 128;  // bitmap pixels per side

    // The named sprite; an unknown name logs a warning once and gives a magenta square.
    static const Sprite& get(std::string_view name);
    // Null when unknown (no warning).
    static const Sprite* find(std::string_view name);
    static void registerSprite(std::string name, Sprite sprite);
    static std::vector<std::string> names();
    // Draws one built-in icon at any size (for tests and bigger pictures); empty if unknown.
    static Bitmap render(std::string_view name, int size);
};

}  // namespace bp
