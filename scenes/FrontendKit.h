// Pieces the front-end scenes share: a dimmed backdrop behind a dialog, a title banner
// on a card, a full-screen picture, and the settings panel that the main menu and
// gameplay both show.
#pragma once

#include <string>

#include "ui/UiKit.h"

namespace bp {
class World;
}

namespace scenes {

// A full-screen dark veil that also swallows taps meant for what is behind it.
bp::Image& dimBackdrop(bp::GameObject& parent, float alpha = 0.6f);
// A glossy banner across the top edge of a card, with its caption.
bp::Image& titleBanner(bp::GameObject& card, const std::string& caption,
                       bp::Color color = bp::UiColors::kOrange, float width = 700.f);
// A full-screen image of a registered sprite.
bp::Image& fullScreenPicture(bp::GameObject& parent, const std::string& name, const std::string& sprite);

// The settings panel (hidden) under `canvas`: the control sets, the music and effects
// sliders with their percentages, the steering sensitivity, the close button and, when
// the report facility is alive, its button. Returns the panel object.
bp::GameObject& buildSettingsPanel(bp::World& world, bp::GameObject& canvas);

}  // namespace scenes
