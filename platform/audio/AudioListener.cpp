// Listener registration with the audio device.
#include "audio/AudioListener.h"

#include "audio/AudioDevice.h"
#include "core/World.h"

namespace bp {

void AudioListener::OnEnable() {
    if (auto* dev = world().service<AudioDevice>()) dev->addListener(*this);
}

void AudioListener::OnDisable() {
    if (auto* dev = world().service<AudioDevice>()) dev->removeListener(*this);
}

}  // namespace bp
