// The synthesizer's instruments: each renders one note (or drum hit) into a fresh mono
// buffer that runs from the note's start to the end of its release tail. `seconds` is
// how long the key is held; `vel` is the velocity in [0, 1].
#pragma once

#include <cstdint>

#include "audio/Dsp.h"

namespace bp::dsp {

Mono electricPiano(float hz, double seconds, float vel);         // FM tine piano, chords
Mono vibraphone(float hz, double seconds, float vel);            // soft bars with motor tremolo
Mono bell(float hz, double seconds, float vel);                  // bright inharmonic bell, jingles
Mono pluck(float hz, double seconds, float vel, uint64_t seed);  // plucked string (Karplus-Strong)
Mono softLead(float hz, double seconds, float vel);              // filtered pulse with late vibrato
Mono bass(float hz, double seconds, float vel);
Mono brass(float hz, double seconds, float vel, uint64_t seed);
Mono pad(float hz, double seconds, float vel);

Mono kick(float vel, bool soft);
Mono snare(float vel, uint64_t seed);
Mono hat(float vel, bool open, uint64_t seed);
Mono shaker(float vel, uint64_t seed);
Mono cymbal(float vel, double seconds, uint64_t seed);
Mono timpani(float hz, float vel, uint64_t seed);

}  // namespace bp::dsp
