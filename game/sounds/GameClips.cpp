// The whole set, and silent stand-ins for tests that only need clip names and lengths.
#include "game/sounds/GameClips.h"

#include "audio/Dsp.h"

namespace bp {

// Runs the recipes one after another on the calling thread and returns once the last is done;
// gameClipsFor makes the same set on workers.
GameClips GameClips::synthesize() {
    GameClips c;
    c.engineLoop = synthEngineLoop();
    c.starter = synthStarter();
    c.hit = synthHit();
    c.click = synthClick();
    c.levelComplete = synthLevelComplete();
    c.fanfare = synthFanfare();
    c.menuMusic = synthMenuMusic();
    c.gameplayMusic = synthGameplayMusic();
    return c;
}

// Names and channel counts have to match what the recipes produce, so the starter is "CarStart"
// here too.
GameClips GameClips::placeholders() {
    auto silent = [](const char* name, double seconds, int channels) {
        // The buffer holds interleaved samples, so its size is frames times channels: a stereo
        // clip needs twice the floats of a mono one of equal length.
        return AudioClip::fromFloat(name, dsp::kRate, channels,
                                    std::vector<float>(dsp::samples(seconds) * size_t(channels), 0.f));
    };
    GameClips c;
    c.engineLoop = silent("EngineLoop", 0.5, 1);
    c.starter = silent("CarStart", 0.5, 1);
    c.hit = silent("HitSound", 0.5, 1);
    c.click = silent("ButtonClick", 0.045, 1);
    c.levelComplete = silent("LevelComplete", 0.5, 2);
    c.fanfare = silent("Fanfare", 0.5, 2);
    c.menuMusic = silent("MenuMusic", 0.5, 2);
    c.gameplayMusic = silent("GameplayMusic", 0.5, 2);
    return c;
}

std::vector<AudioClipPtr> GameClips::all() const {
    return {engineLoop, starter, hit, click, levelComplete, fanfare, menuMusic, gameplayMusic};
}

}  // namespace bp
