// audiogen: synthesizes every game clip, reports how long each took and its levels,
// and writes them as WAV files for listening. It also renders, through the real OpenAL
// mixer (loopback device), what the player hears: the engine loop swept from pitch 1 to
// 2.5 with its volume following speed, and each loop played three times over its seam.
//
//   audiogen OUT_DIR
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "WavFile.h"
#include "audio/AudioDevice.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "core/World.h"
#include "game/sounds/GameClips.h"

using namespace bp;

namespace {

// Linear amplitudes, where 1.0 is full scale. seamStep is the jump from the last frame back to the
// first and maxStep the largest jump inside the clip; a loop whose seamStep is well above its
// maxStep is likely to click.
struct Stats {
    float peak = 0;
    double rms = 0, dc = 0, seamStep = 0, maxStep = 0;
};

// Takes all figures over all channels together. The clip needs at least one frame, since the
// averages divide by the sample count and the seam reads frame n - 1.
Stats measure(const AudioClip& c) {
    Stats s;
    double sum = 0, sq = 0;
    const size_t n = c.frames();
    for (size_t i = 0; i < n; ++i) {
        for (int ch = 0; ch < c.channels(); ++ch) {
            float v = c.sample(i, ch);
            s.peak = std::max(s.peak, std::abs(v));
            sum += v;
            sq += double(v) * v;
            // Compared with the same channel one frame earlier; the first frame has no
            // predecessor.
            if (i > 0) s.maxStep = std::max(s.maxStep, double(std::abs(v - c.sample(i - 1, ch))));
        }
    }
    const double count = double(n) * c.channels();
    s.dc = sum / count;
    s.rms = std::sqrt(sq / count);
    for (int ch = 0; ch < c.channels(); ++ch)
        s.seamStep = std::max(s.seamStep, double(std::abs(c.sample(0, ch) - c.sample(n - 1, ch))));
    return s;
}

// Decibels relative to 1.0, so 0.5 gives about -6.02. Silence has no logarithm and is shown as
// -999.
double dbfs(double v) {
    return v > 0 ? 20 * std::log10(v) : -999;
}

// Renders `seconds` through the loopback mixer while `drive` adjusts the source each frame.
std::vector<float> renderThroughMixer(const AudioClipPtr& clip, double seconds,
                                      const std::function<void(AudioSource&, double)>& drive) {
    auto dev = AudioDevice::open({.backend = AudioDeviceDesc::Backend::Loopback, .loopbackRate = 44100});
    std::vector<float> out;
    // Without a loopback rate the result is empty, and the callers then write no file.
    if (dev->loopbackRate() == 0) return out;
    {
        // This scope ends the world before the device goes, and the uninstall at its end comes
        // while both still exist.
        World world;
        dev->install(world);
        auto& src = world.createObject("Source").addComponent<AudioSource>();
        src.clip = clip;
        src.loop = true;
        src.Play();
        // 735 sample frames, a whole number, so the blocks join without drift. The factor 2 below
        // is for the stereo output: 12 seconds make 720 blocks and 1058400 floats.
        const int perFrame = 44100 / 60;
        const int frames = int(seconds * 60);
        out.resize(size_t(frames) * perFrame * 2);
        for (int f = 0; f < frames; ++f) {
            // The source is adjusted first, then the world steps, then the block is rendered, so a
            // change can be heard in its own block. The position passed runs from 0 to just below
            // 1.
            drive(src, double(f) / frames);
            world.frame(1.f / 60);
            dev->renderLoopback(out.data() + size_t(f) * perFrame * 2, perFrame);
        }
        dev->uninstall(world);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: audiogen OUT_DIR\n");
        return 2;
    }
    Log::get().setEcho(false);
    const std::filesystem::path dir = argv[1];
    // Creates missing parents too, and a directory that already exists is no error.
    std::filesystem::create_directories(dir);

    using Clock = std::chrono::steady_clock;
    const std::pair<const char*, AudioClipPtr (*)()> recipes[] = {
        {"EngineLoop", synthEngineLoop},
        {"CarStart", synthStarter},
        {"HitSound", synthHit},
        {"ButtonClick", synthClick},
        {"LevelComplete", synthLevelComplete},
        {"Fanfare", synthFanfare},
        {"MenuMusic", synthMenuMusic},
        {"GameplayMusic", synthGameplayMusic},
    };
    std::printf("%-14s %7s %4s %8s %8s %8s %9s %9s %8s\n", "clip", "seconds", "ch", "synth_ms", "peak_dB",
                "rms_dB", "dc", "seam_step", "max_step");
    double totalMs = 0;
    GameClips all;
    for (const auto& [name, fn] : recipes) {
        auto t0 = Clock::now();
        // Only the synthesis lies between the two clock readings; measuring and writing are left
        // out of synth_ms.
        AudioClipPtr c = fn();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        totalMs += ms;
        Stats s = measure(*c);
        std::printf("%-14s %7.3f %4d %8.1f %8.2f %8.2f %9.2e %9.4f %8.4f\n", name, c->length(), c->channels(),
                    ms, dbfs(s.peak), dbfs(s.rms), s.dc, s.seamStep, s.maxStep);
        audiogen::writeWav((dir / (std::string(name) + ".wav")).string(), *c);
        // The three loops are kept for the mixer renders below. They are found by name, so
        // renaming an entry in the table means changing it here too, or the pointer stays unset.
        if (std::string(name) == "EngineLoop") all.engineLoop = c;
        if (std::string(name) == "MenuMusic") all.menuMusic = c;
        if (std::string(name) == "GameplayMusic") all.gameplayMusic = c;
    }
    std::printf("total synthesis: %.1f ms\n", totalMs);

    auto sweep = renderThroughMixer(all.engineLoop, 12.0, [](AudioSource& s, double x) {
        // Idle, pull away through the gears, back to idle: pitch 1 -> 2.5 -> 1.
        double p = x < 0.15 ? 1.0 : x < 0.7 ? 1.0 + 1.5 * (x - 0.15) / 0.55 : 2.5 - 1.5 * (x - 0.7) / 0.3;
        s.setPitch(float(p));
        // Volume follows pitch in a straight line, 0.25 at pitch 1 and 1.0 at 2.5. At x = 0.425,
        // halfway up, the pitch is 1.75 and the volume 0.625.
        s.setVolume(float(0.25 + 0.75 * (p - 1) / 1.5));
    });
    if (!sweep.empty()) audiogen::writeWav((dir / "EngineSweep_mixer.wav").string(), 44100, 2, sweep);
    for (auto* c : {&all.engineLoop, &all.menuMusic, &all.gameplayMusic}) {
        // Three lengths of a looping source put two seams in the recording. The empty function
        // leaves pitch and volume untouched.
        auto three = renderThroughMixer(*c, 3 * (*c)->length(), [](AudioSource&, double) {});
        if (!three.empty())
            audiogen::writeWav((dir / ((*c)->name() + "_x3_mixer.wav")).string(), 44100, 2, three);
    }
    std::printf("wrote %s\n", dir.string().c_str());
    return 0;
}
