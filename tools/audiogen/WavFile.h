// Writes a clip (or raw interleaved float samples) as a 32-bit float WAV file, so the
// synthesized sounds can be listened to and measured with sox.
#pragma once

#include <string>
#include <vector>

#include "audio/AudioClip.h"

namespace audiogen {

// Returns false (with a message on stderr naming the file) when the file cannot be written.
bool writeWav(const std::string& path, int sampleRate, int channels, const std::vector<float>& interleaved);
bool writeWav(const std::string& path, const bp::AudioClip& clip);

}  // namespace audiogen
