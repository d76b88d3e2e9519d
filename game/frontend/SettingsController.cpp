/*
 * Shows the sensitivity, music and effects sliders as whole numbers, and sends the music and
 * effects levels to their audio sources when those handlers run. Start fills the labels without
 * touching a source's volume. Sensitivity alone is stored here, and a reference that is not set
 * skips its own step.
 */
#include "game/frontend/SettingsController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioSource.h"
#include "core/World.h"
#include "prefs/PrefStore.h"
#include "ui/Slider.h"
#include "ui/Text.h"

// The cast drops the fraction instead of rounding: 0.756 becomes 75.6 and shows as 75.
int SettingsController::Percent(float value) {
    return static_cast<int>(value * 100.f);
}

void SettingsController::Start() {
    // Setting without notifying keeps the load from counting as a player's change. When nothing is
    // stored, the slider's own value is the fallback, so it stays put.
    if (bp::PrefStore* prefs = world().service<bp::PrefStore>(); prefs && Sensitivity)
        Sensitivity->setValueWithoutNotify(prefs->getFloat(kSensitivityKey, Sensitivity->value()));
    if (Music && MusicVolume) MusicVolume->text = std::to_string(Percent(Music->value()));
    if (SFX && sfxVolume) sfxVolume->text = std::to_string(Percent(SFX->value()));
    if (Sensitivity && sensitivityValue)
        sensitivityValue->text = std::to_string(Percent(Sensitivity->value()));
}

void SettingsController::remapRefs(const bp::CloneMap& map) {
    map.apply(Sensitivity);
    map.apply(Music);
    map.apply(SFX);
    map.apply(MusicVolume);
    map.apply(sfxVolume);
    map.apply(sensitivityValue);
    map.apply(aud);
    map.apply(aud_BG);
}

void SettingsController::musicOnOff() {
    if (!Music) return;
    if (bp::AudioSource* s = aud_BG.get()) s->setVolume(Music->value());
    if (MusicVolume) MusicVolume->text = std::to_string(Percent(Music->value()));
}

void SettingsController::soundOnOff() {
    if (!SFX) return;
    if (bp::AudioSource* s = aud.get()) s->setVolume(SFX->value());
    if (sfxVolume) sfxVolume->text = std::to_string(Percent(SFX->value()));
}

void SettingsController::OnSensitivityChanged() {
    if (!Sensitivity) return;
    if (bp::PrefStore* prefs = world().service<bp::PrefStore>())
        prefs->setFloat(kSensitivityKey, Sensitivity->value());
    if (sensitivityValue) sensitivityValue->text = std::to_string(Percent(Sensitivity->value()));
}
