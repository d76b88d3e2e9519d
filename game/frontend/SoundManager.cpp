/*
 * Keeps the music and sound choices in step across the preference store, the mute flags and the
 * change notifications, and sends clips to the audio sources. Awake claims the single instance,
 * then Start reads the stored choices and puts them through the same setters the toggles use.
 * Muting and pausing are separate: the setters only mute, while musicState decides whether a pause
 * or resume may act. A missing source or store is logged once and its step skipped.
 */
#include "game/frontend/SoundManager.h"

#include <string_view>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Slot.h"
#include "core/World.h"
#include "game/sounds/GameClips.h"
#include "prefs/PrefStore.h"

namespace {

// Bits of SoundManager::reported_.
uint32_t fieldBit(std::string_view field) {
    // Each name needs its own power of two, so that reporting one missing field does not silence
    // another. Any name not listed shares the last bit.
    if (field == "bgmSource") return 1u;
    if (field == "sfxSource") return 2u;
    if (field == "specialSfxSource") return 4u;
    return 8u;  // the preference store
}

}  // namespace

void SoundManager::Awake() {
    // Only a duplicate component goes: its object may carry other things.
    if (!bp::claimFirst(Instance, *this,
                        {.duplicate = bp::KeepFirst::Duplicate::DestroyComponent, .acrossLoads = true}))
        return;
    // Reached only when this component won the claim, so a duplicate never replaces the live one.
    bp::GameSound::live = this;
}

void SoundManager::PlaySlot(Slot slot) {
    switch (slot) {
        case Slot::CarStart:
            PlaySound(CarStart, false, true, 1.0f);
            break;
        case Slot::HitSound:
            PlaySound(HitSound, false, true, 1.0f);
            break;
        case Slot::levelcomp:
            PlaySound(levelcomp, false, true, 1.0f);
            break;
        case Slot::gameOver:
            PlaySound(gameOver, false, true, 1.0f);
            break;
        case Slot::button:
            ButtonClickSound();
            break;
    }
}

void SoundManager::Start() {
    // Reading and writing back makes the store hold 0 or 1. A stored 5 reads as on, is rewritten
    // as 1 and raises the notification; an absent key already counts as 1, so nothing is raised.
    SetMusicOn(!IsMusicOff());
    SetSoundOn(!IsSoundOff());
}

void SoundManager::remapRefs(const bp::CloneMap& map) {
    map.apply(bgmSource);
    map.apply(sfxSource);
    map.apply(specialSfxSource);
}

void SoundManager::useClips(const bp::GameClips& clips) {
    background.clip = clips.menuMusic;
    gameplaybg.clip = clips.gameplayMusic;
    button.clip = clips.click;
    coin.clip = clips.click;
    gameOver.clip = clips.fanfare;
    CarStart.clip = clips.starter;
    EngineSound.clip = clips.engineLoop;
    HitSound.clip = clips.hit;
    levelcomp.clip = clips.levelComplete;
}

// ---------------------------------------------------------------- preferences

bp::PrefStore* SoundManager::prefs() const {
    bp::PrefStore* store = world().service<bp::PrefStore>();
    if (!store && !(reported_ & fieldBit("prefs"))) {
        reported_ |= fieldBit("prefs");
        bp::logError("SoundManager on '%s': no preference store; music and sound choices are not kept",
                     gameObject().path().c_str());
    }
    return store;
}

int SoundManager::readChoice(const char* key) const {
    bp::PrefStore* store = prefs();
    // Without a store both choices read as on.
    return store ? store->getInt(key, 1) : 1;
}

bool SoundManager::storeChoice(const char* key, bool isOn) {
    bp::PrefStore* store = prefs();
    // With no store nothing counts as changed: the setters still mute or unmute, but raise no
    // notification.
    if (!store) return false;
    // An absent key counts as on, so a first choice of off is a change (1 to 0) and a first choice
    // of on is not.
    const int old = store->getInt(key, 1);
    const int now = isOn ? 1 : 0;
    store->setInt(key, now);
    return old != now;
}

bool SoundManager::IsMusicOff() const {
    return readChoice(MUSIC_PREF_KEY) == MUSIC_OFF;
}

bool SoundManager::IsSoundOff() const {
    return readChoice(SOUND_PREF_KEY) == SOUND_OFF;
}

void SoundManager::SetMusicOn(bool isOn) {
    const bool changed = storeChoice(MUSIC_PREF_KEY, isOn);
    if (bp::AudioSource* bgm = required(bgmSource, "bgmSource")) bgm->mute = !isOn;
    // Raised last, so a listener that reads the choice or the mute flag finds the new state.
    if (changed) MusicStatusChanged.raise(isOn);
}

void SoundManager::SetSoundOn(bool isOn) {
    const bool changed = storeChoice(SOUND_PREF_KEY, isOn);
    if (bp::AudioSource* sfx = required(sfxSource, "sfxSource")) sfx->mute = !isOn;
    if (bp::AudioSource* special = specialSfxSource.get()) special->mute = !isOn;
    if (changed) SoundStatusChanged.raise(isOn);
}

void SoundManager::ToggleMusic() {
    if (IsMusicOff()) {
        SetMusicOn(true);
        // Only music that was paused is resumed; stopped music stays stopped and is merely
        // unmuted.
        if (musicState == PlayingState::Paused) ResumeMusic();
    } else {
        SetMusicOn(false);
        if (musicState == PlayingState::Playing) PauseMusic();
    }
}

void SoundManager::ToggleSound() {
    // The current off state is the new on state: a stored 0 gives true, which turns sound on.
    SetSoundOn(IsSoundOff());
}

// ---------------------------------------------------------------- playback

void SoundManager::PlaySound(const Sound& sound, bool isSpecialSound, bool /*autoScaleVolume*/,
                             float maxVolumeScale) {
    CRPlaySound(sound, isSpecialSound, false, maxVolumeScale);
}

void SoundManager::CRPlaySound(const Sound& sound, bool isSpecialSound, bool /*autoScaleVolume*/,
                               float maxVolumeScale) {
    // The special source is optional, so its absence is not logged and the sound falls back to the
    // ordinary effects source.
    bp::AudioSource* source = isSpecialSound ? specialSfxSource.get() : nullptr;
    if (!source) source = required(sfxSource, "sfxSource");
    // A one-shot rides on top of the source: an engine loop on the special source keeps going.
    if (source) source->PlayOneShot(sound.clip, maxVolumeScale);
}

void SoundManager::ButtonClickSound() {
    CRPlaySound(button, true, false, 1.0f);
}

void SoundManager::PlayMusic(const bp::Ref<bp::AudioSource>& currentAudioSource, const Sound& music,
                             bool loop) {
    bp::AudioSource* source = currentAudioSource.get();
    if (!source) {
        bp::logError("SoundManager on '%s': PlayMusic was given no audio source; '%s' not played",
                     gameObject().path().c_str(), music.clip ? music.clip->name().c_str() : "(no clip)");
        return;
    }
    source->clip = music.clip;
    source->loop = loop;
    source->Play();
    musicState = PlayingState::Playing;
}

void SoundManager::PauseMusic() {
    // Pausing only from Playing means that Paused always follows playback, so ResumeMusic cannot
    // start music that was stopped.
    if (musicState != PlayingState::Playing) return;
    if (bp::AudioSource* bgm = required(bgmSource, "bgmSource")) bgm->Pause();
    musicState = PlayingState::Paused;
}

void SoundManager::ResumeMusic() {
    if (musicState != PlayingState::Paused) return;
    if (bp::AudioSource* bgm = required(bgmSource, "bgmSource")) bgm->UnPause();
    musicState = PlayingState::Playing;
}

void SoundManager::StopMusic() {
    if (bp::AudioSource* bgm = required(bgmSource, "bgmSource")) bgm->Stop();
    // Stopping works from any state. Afterwards PauseMusic and ResumeMusic do nothing until
    // PlayMusic sets the state again.
    musicState = PlayingState::Stopped;
}

bp::AudioSource* SoundManager::required(const bp::Ref<bp::AudioSource>& source, const char* field) const {
    if (bp::AudioSource* s = source.get()) return s;
    const uint32_t bit = fieldBit(field);
    if (!(reported_ & bit)) {
        // The bit is never cleared, so a source that is set later and then lost again is not
        // logged a second time.
        reported_ |= bit;
        bp::logError("SoundManager on '%s': %s is not set (or its object is gone); its sounds are skipped",
                     gameObject().path().c_str(), field);
    }
    return nullptr;
}
