// What the menu's decorative objects do on their own: the bus on display turning, the
// transition sweeps and the loading overlay's dots. All run on unscaled time, so they
// move while the game is paused.
#pragma once

#include <string>
#include <vector>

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

// Switches its targets on once its own object has drawn `frames` frames: the start
// scene's first frame shows at once with its pictures, and the captions (whose glyphs
// the font bakes on first use, tens of milliseconds each) follow on the next.
class RevealAfterFrames : public bp::Component {
    BP_COMPONENT(RevealAfterFrames)
  public:
    int frames = 1;
    std::vector<bp::Ref<bp::GameObject>> targets;
    void Update() override;
    void remapRefs(const bp::CloneMap& map) override;

  private:
    int seen_ = 0;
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
