// The settings panel's controls choice (buttons, steering wheel or tilt, stored under
// "ControlChange" and applied at once to a bus being driven), its music and effects
// sliders, and its back button. The same panel serves the main menu and gameplay.
//
// The slider volumes are kept under "MusicVolume" and "SfxVolume" so they hold over a
// restart; the sliders open at the stored values.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class Slider;
}

class SettingPanel : public bp::Component {
    BP_COMPONENT(SettingPanel)
    BP_OPS(SettingPanel, BP_OP_INT(SettingPanel, ClickChangeControl), BP_OP(SettingPanel, BackBtnClick),
           BP_OP(SettingPanel, MusicSliderChangeFunc), BP_OP(SettingPanel, SfxSliderChangeFunc))

  public:
    static constexpr const char* kControlKey = "ControlChange";

    bp::Ref<bp::GameObject> leftRightGlow;  // shown for control set 0
    bp::Ref<bp::GameObject> SteerGlow;      // shown for every other set
    bp::Ref<bp::Slider> MusicSlider;
    bp::Ref<bp::Slider> SfxSlider;
    // Optional: one mark per control set (0 buttons, 1 wheel, 2 tilt), the chosen one
    // shown, since the steering glow covers both the wheel and tilt.
    std::vector<bp::Ref<bp::GameObject>> choiceMarks;

    // The stored control set, and the sliders put on the stored volumes.
    void Start() override;
    void remapRefs(const bp::CloneMap& map) override;

    void ClickChangeControl(int i);
    void BackBtnClick();
    void MusicSliderChangeFunc();
    void SfxSliderChangeFunc();
};
