// The settings panel's readouts: steering sensitivity, and the music and effects levels
// shown as whole percentages on the sources they drive.
//
// The stored "Sensitivity" scales the steering rate of every control set when a level
// starts (game/vehicle/SteeringSensitivity.h).
#pragma once

#include "core/Component.h"
#include "core/Handle.h"
#include "game/vehicle/SteeringSensitivity.h"

namespace bp {
class Slider;
class Text;
class AudioSource;
class PrefStore;
}  // namespace bp

class SettingsController : public bp::Component {
    BP_COMPONENT(SettingsController)
    BP_OPS(SettingsController, BP_OP(SettingsController, musicOnOff), BP_OP(SettingsController, soundOnOff),
           BP_OP(SettingsController, OnSensitivityChanged))

  public:
    static constexpr const char* kSensitivityKey = ::kSensitivityKey;
    static constexpr float kDefaultSensitivity = ::kDefaultSensitivity;

    bp::Ref<bp::Slider> Sensitivity;
    bp::Ref<bp::Slider> Music;
    bp::Ref<bp::Slider> SFX;
    bp::Ref<bp::Text> MusicVolume;
    bp::Ref<bp::Text> sfxVolume;
    bp::Ref<bp::Text> sensitivityValue;
    bp::Ref<bp::AudioSource> aud;     // effects
    bp::Ref<bp::AudioSource> aud_BG;  // music

    // Puts the sensitivity slider on the stored value and fills the three readouts.
    void Start() override;
    void remapRefs(const bp::CloneMap& map) override;

    void musicOnOff();
    void soundOnOff();
    void OnSensitivityChanged();

    // The slider value as its label shows it: times 100, cut to a whole number.
    static int Percent(float value);
};
