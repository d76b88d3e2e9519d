// The sound manager as the gameplay components reach it: its named slots played as
// one-shots, the engine loop, and its three sources. The sound manager implements it
// and claims `live`; while the slot is empty callers play nothing.
#pragma once

#include "audio/AudioSource.h"
#include "core/Component.h"
#include "core/Handle.h"

namespace bp {

class GameSound {
  public:
    enum class Slot { CarStart, HitSound, levelcomp, gameOver, button };

    virtual ~GameSound() = default;
    // The slot once at full scale on the effects source (the button click on the special one).
    virtual void PlaySlot(Slot slot) = 0;
    // The engine loop on the special effects source, looping.
    virtual void PlayEngineLoop() = 0;
    virtual AudioSource* musicSource() const = 0;
    virtual AudioSource* effectsSource() const = 0;
    virtual AudioSource* specialSource() const = 0;

    static inline Ref<Component> live;
    static GameSound* get() { return dynamic_cast<GameSound*>(live.get()); }
};

}  // namespace bp
