// What the menu's decorative objects do on their own: the bus on display turning, the
// transition sweeps and the loading overlay's dots. All run on unscaled time, so they
// move while the game is paused.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class RectTransform;
class Text;
class Image;
}  // namespace bp

// Turns its object about the world up axis through its own position.
class DisplayTurn : public bp::Component {
    BP_COMPONENT(DisplayTurn)
  public:
    float degreesPerSecond = 18.f;
    void Update() override;
};

// A soft band crossing the screen once each time the object is switched on: sideways
// when `horizontal`, else top to bottom. It ends off screen and stays there.
class PanelSweep : public bp::Component {
    BP_COMPONENT(PanelSweep)
  public:
    bool horizontal = true;
    float seconds = 0.35f;
    bp::Ref<bp::RectTransform> band;
    void OnEnable() override;
    void Update() override;
    void remapRefs(const bp::CloneMap& map) override;

  private:
    void place();
    float t_ = 0.f;
};

// "LOADING", "LOADING.", ... on a label, four steps a second.
class LoadingDots : public bp::Component {
    BP_COMPONENT(LoadingDots)
  public:
    std::string caption = "LOADING";
    bp::Ref<bp::Text> label;
    void OnEnable() override { t_ = 0.f; }
    void Update() override;
    void remapRefs(const bp::CloneMap& map) override;

  private:
    float t_ = 0.f;
};
