/*
 * Shows the stored volumes and control choice when the panel starts, and on each change writes the
 * new value to the preference store and applies it to whatever is live. The sound sources, the
 * driven bus and the level are optional: each is looked up and skipped when absent.
 */
#include "game/frontend/SettingPanel.h"

#include "core/Log.h"
#include "core/World.h"
#include "game/frontend/FrontendCalls.h"
#include "game/frontend/SoundManager.h"
#include "game/levels/LevelManager.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/garageOrbit.h"
#include "prefs/PrefStore.h"
#include "ui/Slider.h"

void SettingPanel::Start() {
    bp::PrefStore* prefs = world().service<bp::PrefStore>();
    // Set without notifying, so showing the stored value does not pass for a change by the player.
    if (bp::Slider* s = MusicSlider.get())
        s->setValueWithoutNotify(frontend::storedVolume(prefs, frontend::kMusicVolumeKey));
    if (bp::Slider* s = SfxSlider.get())
        s->setValueWithoutNotify(frontend::storedVolume(prefs, frontend::kSfxVolumeKey));
    // Goes through the same path as a tap, so the highlights, the marks and an active bus all
    // agree; it also writes the value back.
    ClickChangeControl(prefs ? prefs->getInt(kControlKey, 0) : 0);
}

void SettingPanel::remapRefs(const bp::CloneMap& map) {
    map.apply(leftRightGlow);
    map.apply(SteerGlow);
    map.apply(MusicSlider);
    map.apply(SfxSlider);
    for (auto& m : choiceMarks) map.apply(m);
}

void SettingPanel::ClickChangeControl(int i) {
    if (bp::PrefStore* prefs = world().service<bp::PrefStore>()) prefs->setInt(kControlKey, i);
    frontend::show(leftRightGlow, i == 0, "left/right highlight");
    frontend::show(SteerGlow, i != 0, "steering highlight");
    // Marks 0, 1 and 2 stand for choices 0, 1 and anything else: i = 5 lights mark 2.
    for (size_t k = 0; k < choiceMarks.size(); ++k)
        if (bp::GameObject* m = choiceMarks[k].get())
            m->setActive(static_cast<int>(k) == (i == 0 ? 0 : i == 1 ? 1 : 2));
    // The bus being driven switches its on-screen controls at once.
    if (bp::Component* cars = world().findComponentByClass("CarsController");
        cars && cars->isActiveAndEnabled())
        cars->callOp("ControlChange", {});
}

// Without an active LevelManager only the panel is hidden.
void SettingPanel::BackBtnClick() {
    gameObject().setActive(false);
    // Gameplay's orbit camera was turned on while the panel covered the level.
    if (bp::Component* level = world().findComponentByClass("LevelManager");
        level && level->isActiveAndEnabled())
        if (bp::Component* orbit = level->gameObject().componentByClass("RotatCamera"))
            orbit->setEnabled(false);
}

void SettingPanel::MusicSliderChangeFunc() {
    const bp::Slider* s = MusicSlider.get();
    SoundManager* sm = SoundManager::Instance.get();
    if (!s) return;
    if (sm)
        if (bp::AudioSource* bgm = sm->bgmSource.get()) bgm->setVolume(s->value());
    // Stored even without a SoundManager, since MenuManager::Start reads this key to set the music
    // volume.
    if (bp::PrefStore* prefs = world().service<bp::PrefStore>())
        prefs->setFloat(frontend::kMusicVolumeKey, s->value());
}

void SettingPanel::SfxSliderChangeFunc() {
    const bp::Slider* s = SfxSlider.get();
    if (!s) return;
    if (SoundManager* sm = SoundManager::Instance.get()) {
        // Both effect sources follow the one slider, and a single key holds their value.
        if (bp::AudioSource* sfx = sm->sfxSource.get()) sfx->setVolume(s->value());
        if (bp::AudioSource* special = sm->specialSfxSource.get()) special->setVolume(s->value());
    }
    if (bp::PrefStore* prefs = world().service<bp::PrefStore>())
        prefs->setFloat(frontend::kSfxVolumeKey, s->value());
}
