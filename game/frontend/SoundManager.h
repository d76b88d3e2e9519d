// The game's sound manager: three sources (music, ordinary effects, special effects for
// button clicks and the engine loop), the named sound slots the scene fills, the music
// and sound on/off choices kept in the preference store, and the little state machine
// of the music source. One instance lives for the whole run; gameplay and menus reach it
// through `Instance` and skip their call when it is empty.
//
// Nothing here starts music on `bgmSource`: give it the menu loop with loop and
// playOnAwake set in the scene. The special source gets its clip and loop flag from
// PlayMusic (the engine loop) and its volume and pitch from the driving model.
#pragma once

#include <cstdint>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Component.h"
#include "core/Handle.h"
#include "core/Notification.h"
#include "game/sounds/GameSound.h"

namespace bp {
class PrefStore;
struct GameClips;
}  // namespace bp

class SoundManager : public bp::Component, public bp::GameSound {
    BP_COMPONENT(SoundManager)
    BP_OPS(SoundManager, BP_OP(SoundManager, ToggleMusic), BP_OP(SoundManager, ToggleSound),
           BP_OP(SoundManager, PauseMusic), BP_OP(SoundManager, ResumeMusic), BP_OP(SoundManager, StopMusic),
           BP_OP(SoundManager, ButtonClickSound), BP_OP_BOOL(SoundManager, SetMusicOn),
           BP_OP_BOOL(SoundManager, SetSoundOn))

  public:
    // One slot's clip, filled by the scene. The play count is carried for the scene data
    // only: playback is never limited by it.
    class Sound {
      public:
        bp::AudioClipPtr clip;
        int simultaneousPlayCount = 0;
    };

    enum class PlayingState { Playing = 0, Paused = 1, Stopped = 2 };

    static constexpr const char* MUSIC_PREF_KEY = "MusicPreference";
    static constexpr int MUSIC_ON = 1;
    static constexpr int MUSIC_OFF = 0;
    static constexpr const char* SOUND_PREF_KEY = "SoundPreference";
    static constexpr int SOUND_ON = 1;
    static constexpr int SOUND_OFF = 0;

    // The live sound manager: the first one created; later duplicates remove themselves.
    static inline bp::Ref<SoundManager> Instance;

    // Raised with the new choice when a stored preference actually changes.
    static inline bp::Notification<bool> MusicStatusChanged;
    static inline bp::Notification<bool> SoundStatusChanged;

    // Kept with the slots for the scene data; nothing limits playback by it.
    int maxSimultaneousSounds = 7;

    Sound background;
    Sound gameplaybg;
    Sound button;  // the button click
    Sound coin;
    Sound gameOver;     // completion effect on the listed levels
    Sound CarStart;     // bus start
    Sound EngineSound;  // the engine loop, on the special source
    Sound HitSound;     // obstacle contact
    Sound levelcomp;    // level finish

    bp::Ref<bp::AudioSource> bgmSource;         // music
    bp::Ref<bp::AudioSource> sfxSource;         // ordinary effects
    bp::Ref<bp::AudioSource> specialSfxSource;  // optional: clicks and the engine loop

    PlayingState musicState = PlayingState::Stopped;

    void Awake() override;
    // Applies the stored choices to the mute flags (rewriting any odd stored value as on).
    void Start() override;
    void remapRefs(const bp::CloneMap& map) override;

    // Fills the slots from the game's clip set: the two music loops in the music slots,
    // the fanfare as the completion effect, the click also as the (unplayed) coin.
    void useClips(const bp::GameClips& clips);

    // Plays `sound.clip` once at exactly `maxVolumeScale`; `autoScaleVolume` changes nothing.
    void PlaySound(const Sound& sound, bool isSpecialSound, bool autoScaleVolume, float maxVolumeScale);
    // Puts `music.clip` on the given source with the loop flag, starts it and reads as
    // playing from then on, whichever source it was.
    void PlayMusic(const bp::Ref<bp::AudioSource>& currentAudioSource, const Sound& music, bool loop);
    void PauseMusic();
    void ResumeMusic();
    void StopMusic();

    bool IsMusicOff() const;
    void SetMusicOn(bool isOn);
    void ToggleMusic();
    bool IsSoundOff() const;
    void SetSoundOn(bool isOn);
    void ToggleSound();

    void ButtonClickSound();

    // ---- GameSound: how the bus and the level controller reach the slots.
    void PlaySlot(Slot slot) override;
    void PlayEngineLoop() override { PlayMusic(specialSfxSource, EngineSound, true); }
    bp::AudioSource* musicSource() const override { return bgmSource.get(); }
    bp::AudioSource* effectsSource() const override { return sfxSource.get(); }
    bp::AudioSource* specialSource() const override { return specialSfxSource.get(); }

  private:
    void CRPlaySound(const Sound& sound, bool isSpecialSound, bool autoScaleVolume, float maxVolumeScale);
    // Stores the choice under `key` and reports whether the stored value changed.
    bool storeChoice(const char* key, bool isOn);
    int readChoice(const char* key) const;
    bp::PrefStore* prefs() const;
    // The source, or null after one error line naming the missing field.
    bp::AudioSource* required(const bp::Ref<bp::AudioSource>& source, const char* field) const;

    mutable uint32_t reported_ = 0;  // which missing fields were already logged
};
