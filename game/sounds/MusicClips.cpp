// The two music loops: eight bars each of chords, bass, melody and a soft beat. Every
// note that rings past the loop's end wraps round to its start, and the reverb runs
// round the loop too, so the loops repeat without a seam.
#include <map>
#include <tuple>

#include "audio/Dsp.h"
#include "audio/Instruments.h"
#include "game/sounds/GameClips.h"

namespace bp {

using namespace dsp;

namespace {

struct Note {
    double beat;
    int midi;
    double beats;
    float vel;
};

class Arrangement {
  public:
    Arrangement(double bpm, int bars)
        : spb_(60.0 / bpm * kRate), mix_(size_t(std::lround(bars * 4 * 60.0 / bpm * kRate))) {}

    double secondsPerBeat() const { return spb_ / kRate; }
    void add(const Mono& note, double beat, float gain, float pan) {
        mixInto(mix_, note, long(std::lround(beat * spb_)), gain, pan, true);
    }
    // A note of `instrument`, rendered once per distinct pitch, length and velocity: the
    // same chord tones come back bar after bar.
    template <class Render>
    const Mono& note(char instrument, int midi, double beats, float vel, Render render) {
        auto key =
            std::make_tuple(instrument, midi, long(std::lround(beats * spb_)), int(std::lround(vel * 1000)));
        auto it = cache_.find(key);
        if (it == cache_.end())
            it = cache_.emplace(key, render(midiHz(float(midi)), beats * secondsPerBeat(), vel)).first;
        return it->second;
    }
    // Adds another part of the same length, with a dotted-eighth echo crossing sides.
    void mergeWithEcho(const Arrangement& part, float echo) {
        const size_t n = mix_.size(), delay = size_t(std::lround(0.75 * spb_)) % n;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + n - delay) % n;
            mix_.l[i] += part.mix_.l[i] + echo * part.mix_.r[j];
            mix_.r[i] += part.mix_.r[i] + echo * part.mix_.l[j];
        }
    }

    AudioClipPtr finish(const char* name, float reverbWet, float rmsDb) {
        Reverb rv(1.5f, 0.4f);
        rv.apply(mix_, 0.5f, reverbWet, true);
        removeDc(mix_.l, true);
        removeDc(mix_.r, true);
        scale(mix_, dbToGain(rmsDb) / float(rms(mix_)));
        // Only the rare peak meets this soft knee.
        for (auto* ch : {&mix_.l, &mix_.r})
            for (auto& v : *ch)
                if (std::abs(v) > 0.7f)
                    v = std::copysign(0.7f + 0.25f * std::tanh((std::abs(v) - 0.7f) / 0.25f), v);
        return AudioClip::fromFloat(name, kRate, 2, interleave(mix_));
    }

  private:
    double spb_;  // samples per beat
    Stereo mix_;
    std::map<std::tuple<char, int, long, int>, Mono> cache_;
};

void drums(Arrangement& a, int bars, bool drive) {
    uint64_t seed = drive ? 500 : 900;
    for (int bar = 0; bar < bars; ++bar) {
        const double b0 = bar * 4.0;
        const bool last = bar == bars - 1;
        for (double k : drive ? std::vector<double>{0, 2, 2.5} : std::vector<double>{0, 2.5})
            a.add(kick(drive ? 0.9f : 0.75f, !drive), b0 + k, drive ? 0.55f : 0.5f, 0.f);
        for (double k : {1.0, 3.0})
            a.add(snare(drive ? 0.7f : 0.45f, seed++), b0 + k, drive ? 0.3f : 0.22f, 0.05f);
        if (last) {
            a.add(snare(0.4f, seed++), b0 + 3.5, 0.2f, 0.1f);
            a.add(snare(0.3f, seed++), b0 + 3.75, 0.18f, -0.1f);
        }
        for (int e = 0; e < 8; ++e) {
            const bool open = drive && e == 7;
            a.add(hat(e % 2 ? 0.35f : 0.55f, open, seed++), b0 + 0.5 * e, drive ? 0.16f : 0.11f, 0.3f);
        }
        for (int s = 0; s < 16; ++s)
            if (s % 2)
                a.add(shaker(s % 4 == 3 ? 0.5f : 0.35f, seed++), b0 + 0.25 * s, drive ? 0.06f : 0.08f,
                      -0.35f);
    }
}

}  // namespace

AudioClipPtr synthMenuMusic() {
    // F major, 100 bpm: Fmaj7 Am7 Bbmaj7 C7sus-C7 | Fmaj7 Dm7 Gm7 C7. Electric piano
    // chords, a walking bass, vibraphone melody, brushed-soft drums.
    constexpr int kBars = 8;
    Arrangement a(100, kBars);
    const std::vector<std::vector<int>> chords = {{57, 60, 64, 65}, {57, 60, 64, 67}, {58, 62, 65, 69},
                                                  {58, 60, 65, 67}, {57, 60, 64, 65}, {57, 60, 62, 65},
                                                  {58, 62, 65, 67}, {58, 60, 64, 67}};
    const int roots[kBars] = {41, 45, 46, 48, 41, 38, 43, 48};
    for (int bar = 0; bar < kBars; ++bar) {
        const double b0 = bar * 4.0;
        const struct {
            double beat, len;
            float vel;
        } comp[] = {{0, 1.4, 0.75f}, {1.5, 0.9, 0.55f}, {3.0, 0.9, 0.6f}};
        for (const auto& h : comp) {
            auto voicing = chords[size_t(bar)];
            if (bar == 3 && h.beat >= 3.0) voicing = {58, 60, 64, 67};  // the sus resolves
            for (size_t k = 0; k < voicing.size(); ++k)
                a.add(a.note('e', voicing[k], h.len, h.vel, electricPiano), b0 + h.beat + 0.01 * k, 0.16f,
                      -0.2f + 0.13f * float(k));
        }
        for (int n : chords[size_t(bar)])
            a.add(a.note('p', n + 12, 4.0, 0.5f, pad), b0, 0.035f, n % 2 ? 0.5f : -0.5f);
        const int r = roots[bar];
        const Note line[] = {{0, r, 1.2, 0.9f},
                             {1.5, r, 0.4, 0.6f},
                             {2, r + 7, 0.9, 0.75f},
                             {3, r + 12, 0.45, 0.6f},
                             {3.5, r + 7, 0.45, 0.6f}};
        for (const auto& n : line) a.add(a.note('b', n.midi, n.beats, n.vel, bass), b0 + n.beat, 0.42f, 0.f);
    }
    drums(a, kBars, false);

    const Note melody[] = {
        // bar 1, Fmaj7
        {0, 69, 1, 0.8f},
        {1, 72, 0.5, 0.7f},
        {1.5, 74, 0.5, 0.7f},
        {2, 72, 1, 0.75f},
        {3, 69, 0.5, 0.6f},
        {3.5, 67, 0.5, 0.6f},
        // bar 2, Am7
        {4, 76, 1.5, 0.85f},
        {5.5, 74, 0.5, 0.65f},
        {6, 72, 1, 0.7f},
        {7, 69, 1, 0.6f},
        // bar 3, Bbmaj7
        {8, 74, 0.5, 0.75f},
        {8.5, 77, 0.5, 0.75f},
        {9, 77, 1, 0.8f},
        {10, 74, 0.5, 0.65f},
        {10.5, 72, 0.5, 0.65f},
        {11, 69, 1, 0.6f},
        // bar 4, C7sus - C7
        {12, 72, 0.5, 0.7f},
        {12.5, 74, 0.5, 0.7f},
        {13, 72, 0.5, 0.65f},
        {13.5, 70, 0.5, 0.65f},
        {14, 67, 2, 0.7f},
        // bar 5, Fmaj7
        {16, 69, 1, 0.8f},
        {17, 72, 0.5, 0.7f},
        {17.5, 77, 0.5, 0.75f},
        {18, 76, 1, 0.8f},
        {19, 72, 1, 0.65f},
        // bar 6, Dm7
        {20, 74, 1.5, 0.85f},
        {21.5, 77, 0.5, 0.7f},
        {22, 81, 1, 0.85f},
        {23, 79, 0.5, 0.7f},
        {23.5, 77, 0.5, 0.65f},
        // bar 7, Gm7
        {24, 79, 0.5, 0.75f},
        {24.5, 77, 0.5, 0.7f},
        {25, 74, 1, 0.75f},
        {26, 70, 0.5, 0.65f},
        {26.5, 74, 0.5, 0.65f},
        {27, 77, 1, 0.7f},
        // bar 8, C7, leading back to the A that opens bar 1
        {28, 76, 1.5, 0.8f},
        {29.5, 74, 0.5, 0.65f},
        {30, 72, 1, 0.7f},
        {31, 70, 0.5, 0.6f},
        {31.5, 67, 0.5, 0.6f},
    };
    Arrangement lead(100, kBars);
    for (const auto& n : melody)
        lead.add(lead.note('v', n.midi, n.beats * 0.9, n.vel, vibraphone), n.beat, 0.3f, 0.1f);
    a.mergeWithEcho(lead, 0.22f);
    return a.finish("MenuMusic", 0.22f, -18.f);
}

AudioClipPtr synthGameplayMusic() {
    // A minor, 112 bpm: Am F C G | Am F Dm E7. Plucked sixteenth arpeggios, a pulsing
    // eighth-note bass, a square lead and a livelier beat; it sits under the engine.
    constexpr int kBars = 8;
    Arrangement a(112, kBars);
    const double spb = a.secondsPerBeat();
    const std::vector<std::vector<int>> chords = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62},
                                                  {57, 60, 64}, {57, 60, 65}, {57, 62, 65}, {56, 59, 62, 64}};
    const int roots[kBars] = {45, 41, 48, 43, 45, 41, 38, 40};
    uint64_t seed = 3000;
    for (int bar = 0; bar < kBars; ++bar) {
        const double b0 = bar * 4.0;
        const auto& ch = chords[size_t(bar)];
        // Up two octaves of chord tones and back, one note per sixteenth.
        std::vector<int> run;
        for (int oct = 0; oct < 2; ++oct)
            for (int n : ch) run.push_back(n + 12 * oct);
        for (int s = 0; s < 16; ++s) {
            const size_t cycle = 2 * run.size() - 2;
            size_t k = size_t(s) % cycle;
            if (k >= run.size()) k = cycle - k;
            const float vel = s % 4 == 0 ? 0.8f : 0.5f;
            a.add(pluck(midiHz(float(run[k])), 0.22 * spb, vel, seed++), b0 + 0.25 * s, 0.2f,
                  s % 2 ? 0.35f : -0.35f);
        }
        for (int n : ch) a.add(a.note('p', n, 4.0, 0.5f, pad), b0, 0.04f, 0.f);
        const int r = roots[bar];
        for (int e = 0; e < 8; ++e)
            a.add(a.note('b', r + (e % 2 ? 12 : 0), 0.42, e % 2 ? 0.55f : 0.85f, bass), b0 + 0.5 * e, 0.4f,
                  0.f);
    }
    drums(a, kBars, true);

    const Note melody[] = {
        // Am
        {0, 69, 0.5, 0.7f},
        {0.5, 72, 0.5, 0.7f},
        {1, 76, 1, 0.8f},
        {2, 74, 0.5, 0.7f},
        {2.5, 72, 0.5, 0.65f},
        {3, 69, 1, 0.7f},
        // F
        {4, 72, 1.5, 0.8f},
        {5.5, 69, 0.5, 0.65f},
        {6, 72, 1, 0.7f},
        {7, 74, 0.5, 0.7f},
        {7.5, 72, 0.5, 0.65f},
        // C
        {8, 76, 1, 0.8f},
        {9, 79, 0.5, 0.75f},
        {9.5, 76, 0.5, 0.7f},
        {10, 74, 1, 0.75f},
        {11, 72, 1, 0.7f},
        // G
        {12, 74, 1.5, 0.8f},
        {13.5, 71, 0.5, 0.65f},
        {14, 67, 1.5, 0.7f},
        {15.5, 71, 0.5, 0.65f},
        // Am
        {16, 69, 0.5, 0.7f},
        {16.5, 72, 0.5, 0.7f},
        {17, 76, 0.5, 0.75f},
        {17.5, 81, 1.5, 0.85f},
        {19, 79, 0.5, 0.7f},
        {19.5, 76, 0.5, 0.7f},
        // F
        {20, 77, 1, 0.8f},
        {21, 76, 0.5, 0.7f},
        {21.5, 72, 0.5, 0.7f},
        {22, 69, 1, 0.7f},
        {23, 72, 1, 0.7f},
        // Dm
        {24, 74, 1, 0.8f},
        {25, 77, 0.5, 0.75f},
        {25.5, 76, 0.5, 0.7f},
        {26, 74, 0.5, 0.7f},
        {26.5, 72, 0.5, 0.65f},
        {27, 69, 1, 0.7f},
        // E7, back to the A of bar 1
        {28, 71, 1, 0.75f},
        {29, 68, 0.5, 0.65f},
        {29.5, 71, 0.5, 0.7f},
        {30, 76, 1.5, 0.8f},
    };
    Arrangement lead(112, kBars);
    for (const auto& n : melody)
        lead.add(lead.note('l', n.midi, n.beats * 0.85, n.vel, softLead), n.beat, 0.22f, -0.1f);
    a.mergeWithEcho(lead, 0.25f);
    return a.finish("GameplayMusic", 0.18f, -18.f);
}

}  // namespace bp
