// Short effects: the crash, the interface click, the level-complete jingle and the
// celebration fanfare.
#include "audio/Dsp.h"
#include "audio/Instruments.h"
#include "game/sounds/GameClips.h"

namespace bp {

using namespace dsp;

AudioClipPtr synthHit() {
    // A bus nosing into a barrier: a heavy low thump, a crunch of plastic and sheet
    // metal (a dense spray of short noise grains), the body panel's ring, and a few bits
    // of debris settling.
    Rng rng(0x417);
    Mono out(samples(0.9), 0.f);

    Mono thump(samples(0.35));
    {
        Decay sweep(0.04), body(0.11);
        Phasor ph;
        for (size_t i = 0; i < thump.size(); ++i) {
            double t = double(i) * kDt;
            float rise = float(std::min(1.0, t / 0.002));
            thump[i] = rise * fastTanh(1.8f * sinCycles(ph(42 + 75 * sweep())) * body());
        }
    }
    mixInto(out, thump, 0, 0.9f, false);

    // The crunch: grains get sparser and softer as the impact finishes.
    for (int g = 0; g < 70; ++g) {
        double when = 0.16 * std::pow(rng.uniform(), 1.8);
        float amp = float(std::exp(-when / 0.07)) * rng.range(0.3f, 1.f);
        Mono grain(samples(rng.range(0.002f, 0.009f)));
        auto bp = Biquad::bandpass(rng.range(900.f, 5200.f), rng.range(1.f, 3.f));
        Decay e(rng.range(0.001f, 0.004f));
        for (auto& v : grain) v = bp(rng.bipolar()) * e() * 3.f;
        mixInto(out, grain, long(samples(when)), amp * 0.5f, false);
    }
    // The first crack: broadband and sharp.
    {
        Mono crack(samples(0.03));
        auto hp = Biquad::highpass(700);
        Decay e(0.006);
        for (auto& v : crack) v = hp(rng.bipolar()) * e();
        mixInto(out, crack, 0, 0.8f, false);
    }
    // Sheet metal ringing: inharmonic partials with their own decays.
    {
        static constexpr float kF[] = {187, 433, 761, 1190, 1725, 2410};
        static constexpr float kTau[] = {0.22f, 0.18f, 0.14f, 0.1f, 0.08f, 0.05f};
        Mono ring(samples(0.8), 0.f);
        for (int k = 0; k < 6; ++k) {
            Decay e(kTau[k]);
            Phasor ph;
            ph.phase = rng.uniform();
            float g = 0.5f / float(k + 1);
            for (auto& v : ring) v += g * sinCycles(ph(kF[k] * rng.range(0.99f, 1.01f))) * e();
        }
        fadeEdges(ring, 0.003, 0.05);
        mixInto(out, ring, long(samples(0.004)), 0.45f, false);
    }
    // Debris: a few small ticks.
    for (int k = 0; k < 6; ++k) {
        double when = 0.18 + 0.45 * rng.uniform();
        Mono tick(samples(0.012));
        auto bp = Biquad::bandpass(rng.range(2500.f, 6000.f), 4.0);
        Decay e(0.002);
        for (auto& v : tick) v = bp(rng.bipolar()) * e() * 4.f;
        mixInto(out, tick, long(samples(when)),
                rng.range(0.05f, 0.15f) * float(std::exp(-(when - 0.18) / 0.3)), false);
    }
    removeDc(out, false);
    normalizePeak(out, 0.f);
    for (auto& v : out) v = softClip(1.4f * v);
    fadeEdges(out, 0.0, 0.08);
    normalizePeak(out, -1.f);
    return AudioClip::fromFloat("HitSound", kRate, 1, std::move(out));
}

AudioClipPtr synthClick() {
    // A soft, woody "tock" with a bright edge: short enough to fire on every tap.
    Rng rng(0xC11C);
    Mono out(samples(0.045), 0.f);
    Decay tick(0.0009), hi(0.006), lo(0.014);
    Phasor a, b, c;
    auto bp = Biquad::bandpass(3800, 1.5);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) * kDt;
        float rise = float(std::min(1.0, t / 0.0004));
        float noise = bp(rng.bipolar()) * tick() * 1.5f;
        float tone = 0.6f * sinCycles(a(1650)) * hi() + 0.25f * sinCycles(b(2470)) * hi() +
                     0.45f * sinCycles(c(620)) * lo();
        out[i] = rise * (noise + tone);
    }
    fadeEdges(out, 0.0, 0.01);
    removeDc(out, false);
    normalizePeak(out, -6.f);
    return AudioClip::fromFloat("ButtonClick", kRate, 1, std::move(out));
}

namespace {

void finishStereo(Stereo& s, float rt60, float send, float wet, float peakDb) {
    Reverb rv(rt60, 0.35f);
    rv.apply(s, send, wet, false);
    removeDc(s.l, false);
    removeDc(s.r, false);
    fadeEdges(s.l, 0.0, 0.15);
    fadeEdges(s.r, 0.0, 0.15);
    normalizePeak(s, peakDb);
}

}  // namespace

AudioClipPtr synthLevelComplete() {
    // Parked! A quick rising arpeggio of bells (G4 C5 E5 G5) landing on a high C over a
    // warm C major chord, with a sparkle on top.
    Stereo s(samples(2.4));
    const struct {
        double at;
        int note;
        double len;
        float vel;
        float pan;
    } bells[] = {{0.00, 67, 0.10, 0.7f, -0.3f},
                 {0.10, 72, 0.10, 0.75f, -0.1f},
                 {0.20, 76, 0.10, 0.8f, 0.1f},
                 {0.30, 79, 0.12, 0.85f, 0.3f},
                 {0.45, 84, 0.8, 1.0f, 0.0f}};
    for (const auto& b : bells)
        mixInto(s, bell(midiHz(float(b.note)), b.len, b.vel), long(samples(b.at)), 0.5f, b.pan, false);
    for (int n : {60, 64, 67, 72})
        mixInto(s, electricPiano(midiHz(float(n)), 0.9, 0.6f), long(samples(0.45)), 0.22f, 0.f, false);
    mixInto(s, bass(midiHz(48), 0.8, 0.8f), long(samples(0.45)), 0.35f, 0.f, false);
    // Sparkle: a fast, quiet run up the pentatonic scale.
    int k = 0;
    for (int n : {88, 91, 93, 96, 98, 100}) {
        mixInto(s, bell(midiHz(float(n)), 0.05, 0.3f), long(samples(0.55 + 0.045 * k)), 0.18f,
                k % 2 ? 0.5f : -0.5f, false);
        ++k;
    }
    finishStereo(s, 1.6f, 0.6f, 0.25f, -3.f);
    return AudioClip::fromFloat("LevelComplete", kRate, 2, interleave(s));
}

AudioClipPtr synthFanfare() {
    // A brass call in C: three pick-up notes, a leap to the fifth, and a held major chord
    // under a cymbal crash, driven by timpani.
    Stereo s(samples(3.4));
    const struct {
        double at;
        int note;
        double len;
        float vel;
    } lead[] = {{0.00, 67, 0.11, 0.75f}, {0.15, 67, 0.11, 0.75f}, {0.30, 67, 0.11, 0.8f},
                {0.45, 72, 0.38, 0.95f}, {0.90, 76, 0.12, 0.85f}, {1.05, 79, 1.35, 1.0f}};
    uint64_t seed = 1;
    for (const auto& n : lead) {
        mixInto(s, brass(midiHz(float(n.note)), n.len, n.vel, seed++), long(samples(n.at)), 0.45f, 0.15f,
                false);
        // A third below, as a second trumpet.
        int harmony = n.note == 67 ? 64 : n.note == 72 ? 67 : n.note == 76 ? 72 : 76;
        mixInto(s, brass(midiHz(float(harmony)), n.len, n.vel * 0.8f, seed++), long(samples(n.at)), 0.3f,
                -0.25f, false);
    }
    // Horns and trombones hold the chord.
    for (int n : {48, 55, 60, 64})
        mixInto(s, brass(midiHz(float(n)), 1.35, 0.75f, seed++), long(samples(1.05)), 0.22f,
                n < 58 ? -0.4f : 0.4f, false);
    mixInto(s, timpani(midiHz(43), 0.9f, 3), long(samples(0.45)), 0.6f, 0.f, false);
    for (int r = 0; r < 5; ++r)
        mixInto(s, timpani(midiHz(43), 0.3f + 0.12f * r, 10 + r), long(samples(0.80 + 0.05 * r)), 0.5f, 0.f,
                false);
    mixInto(s, timpani(midiHz(36), 1.0f, 20), long(samples(1.05)), 0.7f, 0.f, false);
    mixInto(s, cymbal(0.6f, 2.2, 7), long(samples(1.05)), 0.5f, 0.3f, false);
    mixInto(s, cymbal(0.35f, 2.0, 8), long(samples(1.06)), 0.5f, -0.3f, false);
    finishStereo(s, 2.0f, 0.5f, 0.3f, -2.f);
    return AudioClip::fromFloat("Fanfare", kRate, 2, interleave(s));
}

}  // namespace bp
