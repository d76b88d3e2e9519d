// The game's own sounds, synthesized by code at start-up: the bus's diesel engine loop
// and starter, the crash, the button click, the level-complete jingle, the celebration
// fanfare and the two music loops. All are deterministic (same samples on every run).
//
// Made at start-up rather than baked into generated sources: the recipes are the single
// source of truth (no multi-megabyte sample tables in the repository or the binary), a
// change to a recipe needs no extra build step, and the whole set costs a few tens of
// milliseconds once (see bench/ and the audiogen tool, which prints the timings).
#pragma once

#include <vector>

#include "audio/AudioClip.h"

namespace bp {

struct GameClips {
    AudioClipPtr engineLoop;     // 6-cylinder diesel at idle, seamless, played at pitch 1 to 2.5
    AudioClipPtr starter;        // cranking, the catch, settling to idle, fading out
    AudioClipPtr hit;            // a crunchy impact
    AudioClipPtr click;          // interface button
    AudioClipPtr levelComplete;  // short jingle
    AudioClipPtr fanfare;        // celebration
    AudioClipPtr menuMusic;      // seamless loop
    AudioClipPtr gameplayMusic;  // seamless loop

    // Every clip, synthesized now.
    static GameClips synthesize();
    // Short silent clips with the same names and channel counts, for tests of game logic.
    static GameClips placeholders();
    std::vector<AudioClipPtr> all() const;
};

// The recipes one by one (the audiogen tool and the clip tests use them).
AudioClipPtr synthEngineLoop();
AudioClipPtr synthStarter();
AudioClipPtr synthHit();
AudioClipPtr synthClick();
AudioClipPtr synthLevelComplete();
AudioClipPtr synthFanfare();
AudioClipPtr synthMenuMusic();
AudioClipPtr synthGameplayMusic();

// Firing frequency of the engine loop at pitch 1 (Hz): 720 rpm, three firings a turn.
constexpr double kEngineLoopFiringHz = 36.0;

}  // namespace bp
