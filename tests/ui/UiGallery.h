// A panel showing every widget kind in the game's look: buttons (normal, pressed,
// disabled), a slider, texts, icons, icon buttons and a nine-slice card. Used for the
// gallery picture and by the painting tests.
#pragma once

#include "core/World.h"
#include "ui/Button.h"
#include "ui/Slider.h"

namespace bp::test {

struct UiGallery {
    GameObject* canvas = nullptr;
    Button* normal = nullptr;
    Button* pressed = nullptr;  // hold a pointer on it to show the pressed look
    Button* disabled = nullptr;
    Slider* slider = nullptr;
};

UiGallery buildUiGallery(World& world);

}  // namespace bp::test
