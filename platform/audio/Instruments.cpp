// Instrument voices for the music and jingles. Levels are relative: a note at vel 1
// peaks near 1.0, and the arrangement sets the mix. Oscillators and envelopes run
// incrementally (phase accumulators, per-sample decay factors) so a whole arrangement
// renders in a few tens of milliseconds.
#include "audio/Instruments.h"

namespace bp::dsp {

Mono electricPiano(float hz, double seconds, float vel) {
    // Two-operator FM at ratio 1 for the body and a fast-decaying high partial for the
    // tine's "ding"; harder notes are brighter. sin(a + b) is expanded so that only the
    // small modulation angle b needs a polynomial.
    const Gate shape{0.002, seconds, 0.12};
    Mono out(samples(shape.length()));
    GateRun gate(shape);
    Decay amp(1.6 * std::clamp(300.0 / hz, 0.5, 2.0)), index(0.35), tine(0.05);
    QuadOsc carrier(hz);
    SineOsc ding(hz * 7.0);
    const float level = 0.35f + 0.65f * vel, idx = 0.6f + 1.6f * vel;
    for (size_t i = 0; i < out.size(); ++i) {
        const float sa = float(carrier.s), ca = float(carrier.c);
        carrier.step();
        const float b = idx * index() * sa;
        const float body = sa * cosSmall(b) + ca * sinSmall(b);
        out[i] = (0.85f * body + 0.18f * vel * tine() * ding()) * amp() * gate() * level;
    }
    return out;
}

Mono vibraphone(float hz, double seconds, float vel) {
    const Gate shape{0.001, seconds + 0.6, 0.25};
    Mono out(samples(shape.length()));
    GateRun gate(shape);
    Decay amp(1.4), second(0.35), third(0.08);
    SineOsc p1(hz), p4(hz * 4.0), p10(hz * 9.9), trem(5.2);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = 1.f - 0.06f * (1.f + trem());
        const float x = p1() + 0.22f * second() * p4() + 0.06f * third() * p10();
        out[i] = x * amp() * gate() * t * vel * 0.8f;
    }
    return out;
}

Mono bell(float hz, double seconds, float vel) {
    static constexpr double kRatio[] = {1.0, 2.0, 2.76, 4.07, 5.43};
    static constexpr float kGain[] = {1.0f, 0.45f, 0.3f, 0.18f, 0.1f};
    static constexpr double kTau[] = {1.2, 0.7, 0.4, 0.25, 0.15};
    const Gate shape{0.001, seconds, 0.6};
    Mono out(samples(shape.length()));
    GateRun gate(shape);
    SineOsc o0(hz * kRatio[0]), o1(hz * kRatio[1]), o2(hz * kRatio[2]), o3(hz * kRatio[3]),
        o4(std::min(hz * kRatio[4], 16000.0));
    Decay d0(kTau[0]), d1(kTau[1]), d2(kTau[2]), d3(kTau[3]), d4(kTau[4]);
    for (auto& v : out) {
        float x = kGain[0] * d0() * o0() + kGain[1] * d1() * o1() + kGain[2] * d2() * o2() +
                  kGain[3] * d3() * o3() + kGain[4] * d4() * o4();
        v = x * gate() * vel * 0.55f;
    }
    return out;
}

Mono pluck(float hz, double seconds, float vel, uint64_t seed) {
    // Karplus-Strong: a noise burst circulating in a tuned, damped delay line. The
    // fractional part of the period is made up by a first-order all-pass.
    Rng rng(seed);
    const double period = double(kRate) / hz - 0.5;  // the averaging filter adds half a sample
    const size_t n = size_t(period);
    const double frac = period - double(n);
    const float c = float((1 - frac) / (1 + frac));
    std::vector<float> line(n);
    auto brightness = OnePole::lowpass(1500 + 6000 * vel);
    for (auto& v : line) v = brightness(rng.bipolar());
    float mean = 0;
    for (float v : line) mean += v;
    mean /= float(line.size());
    for (auto& v : line) v -= mean;
    const Gate shape{0.0005, seconds, 0.08};
    Mono out(samples(shape.length()));
    GateRun gate(shape);
    float prev = 0, apX = 0, apY = 0;
    size_t pos = 0;
    const float damping = 0.996f, level = 0.4f + 0.6f * vel;
    for (size_t i = 0; i < out.size(); ++i) {
        float cur = line[pos];
        float avg = 0.5f * (cur + prev) * damping;
        prev = cur;
        float ap = c * avg + apX - c * apY;
        apX = avg;
        apY = ap;
        line[pos] = ap;
        if (++pos == line.size()) pos = 0;
        out[i] = cur * gate() * level;
    }
    return out;
}

Mono softLead(float hz, double seconds, float vel) {
    const Gate shape{0.01, seconds, 0.09};
    Mono out(samples(shape.length()));
    GateRun gate(shape);
    SquareOsc osc;
    Phasor vibPh;
    auto lp = Biquad::lowpass(std::min(4.0 * hz, 5000.0), 0.8);
    auto lp2 = OnePole::lowpass(std::min(6.0 * hz, 8000.0));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) * kDt;
        double depth = t > 0.25 ? 0.004 * std::min(1.0, (t - 0.25) * 4) : 0.0;
        double f = hz * (1.0 + depth * sinCycles(vibPh(5.5)));
        out[i] = lp2(lp(osc(f, 0.35))) * gate() * vel * 0.6f;
    }
    return out;
}

Mono bass(float hz, double seconds, float vel) {
    const Gate shape{0.004, seconds, 0.05};
    Mono out(samples(shape.length()));
    GateRun gate(shape);
    Decay amp(0.9), growl(0.15);
    QuadOsc osc(hz);
    auto lp = OnePole::lowpass(900);
    for (size_t i = 0; i < out.size(); ++i) {
        const float s = float(osc.s), c = float(osc.c);
        osc.step();
        const float x = fastTanh(1.6f * s + 0.7f * s * c * growl());  // sin 2a = 2 sin a cos a
        out[i] = lp(x) * amp() * gate() * vel * 0.9f;
    }
    return out;
}

Mono brass(float hz, double seconds, float vel, uint64_t seed) {
    Rng rng(seed);
    SawOsc a, b, c;
    a.phase = rng.uniform();
    b.phase = rng.uniform();
    c.phase = rng.uniform();
    Phasor vibPh;
    const double release = 0.14;
    Mono out(samples(seconds + release));
    Biquad lp = Biquad::lowpass(hz * 2, 0.9);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) * kDt;
        // The "blat": the filter opens fast at the attack and settles a little lower.
        if ((i & 31) == 0) {
            double open = t < 0.05 ? t / 0.05 : 0.75 + 0.25 * std::exp(-(t - 0.05) / 0.15);
            lp.retune(Biquad::lowpass(std::min(hz * (1.2 + 5.0 * open * vel), 9000.0), 0.9));
        }
        double vib = t > 0.3 ? 1.0 + 0.005 * sinCycles(vibPh(5.3)) : 1.0;
        double f = hz * vib;
        float x = (a(f * 0.9977) + b(f * 1.0023) + 0.5f * c(f * 0.5)) * 0.4f;
        double env = t < 0.035     ? t / 0.035
                     : t < seconds ? 0.85 + 0.15 * std::exp(-(t - 0.035) / 0.1)
                                   : 0.85 * std::max(0.0, 1.0 - (t - seconds) / release);
        out[i] = lp(x) * float(env) * vel;
    }
    return out;
}

Mono pad(float hz, double seconds, float vel) {
    // Two slightly detuned voices of four soft harmonics each: a warm, slowly beating
    // chord tone. All eight partials advance in one pass so their recurrences overlap.
    const Gate shape{0.35, seconds, 0.6};
    Mono out(samples(shape.length()));
    GateRun gate(shape);
    constexpr int kPartials = 8;
    std::array<double, kPartials> k{}, y1{}, y2{};
    std::array<float, kPartials> g{};
    for (int p = 0; p < kPartials; ++p) {
        const int h = p % 4 + 1, voice = p / 4;
        const double f = hz * (voice ? 1.004 : 0.996) * h;
        SineOsc o(f < 6000 ? f : 0.0, 0.13 * h + 0.37 * voice);
        k[p] = o.k;
        y1[p] = o.y1;
        y2[p] = o.y2;
        g[p] = f < 6000 ? 0.5f / float(h * h) * (h == 1 ? 1.f : 1.6f) : 0.f;
    }
    for (auto& v : out) {
        float acc = 0;
        for (int p = 0; p < kPartials; ++p) {
            double y = k[p] * y1[p] - y2[p];
            y2[p] = y1[p];
            y1[p] = y;
            acc += g[p] * float(y);
        }
        v = acc * gate() * vel;
    }
    return out;
}

Mono kick(float vel, bool soft) {
    Mono out(samples(0.4));
    Rng rng(11);
    auto hp = Biquad::highpass(2000);
    Decay sweep(0.035), body(soft ? 0.18 : 0.22);
    Phasor ph;
    const float clickLevel = soft ? 0.1f : 0.3f;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) * kDt;
        float b = sinCycles(ph(48 + (soft ? 70 : 110) * sweep())) * body();
        float click = t < 0.004 ? hp(rng.bipolar()) * float(1 - t / 0.004) * clickLevel : 0.f;
        out[i] = (fastTanh(1.3f * b) + click) * vel;
    }
    fadeEdges(out, 0.0, 0.02);
    return out;
}

Mono snare(float vel, uint64_t seed) {
    Rng rng(seed);
    Mono out(samples(0.3));
    auto bp = Biquad::bandpass(1900, 0.6);
    auto hp = Biquad::highpass(600);
    Decay noiseEnv(0.09), toneEnv(0.045);
    Phasor ph;
    for (size_t i = 0; i < out.size(); ++i) {
        float noise = hp(bp(rng.bipolar())) * noiseEnv() * 1.6f;
        float tone = sinCycles(ph(185)) * toneEnv() * 0.5f;
        out[i] = (noise + tone) * vel;
    }
    fadeEdges(out, 0.0, 0.02);
    return out;
}

Mono hat(float vel, bool open, uint64_t seed) {
    Rng rng(seed);
    Mono out(samples(open ? 0.35 : 0.08));
    auto hp = Biquad::highpass(7500, 0.8);
    auto hp2 = Biquad::highpass(5000);
    Decay env(open ? 0.12 : 0.022);
    for (auto& v : out) v = hp2(hp(rng.bipolar())) * env() * vel;
    fadeEdges(out, 0.0, 0.01);
    return out;
}

Mono shaker(float vel, uint64_t seed) {
    Rng rng(seed);
    Mono out(samples(0.09));
    auto bp = Biquad::bandpass(6500, 1.2);
    Decay env(0.03);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) * kDt;
        out[i] = bp(rng.bipolar()) * float(std::min(1.0, t / 0.012)) * env() * vel * 1.5f;
    }
    fadeEdges(out, 0.0, 0.01);
    return out;
}

Mono cymbal(float vel, double seconds, uint64_t seed) {
    Rng rng(seed);
    Mono out(samples(seconds));
    auto hp = Biquad::highpass(4000, 0.7);
    auto pk = Biquad::peaking(8000, 1.0, 6);
    Decay longEnv(seconds * 0.3), shortEnv(0.05);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) * kDt;
        float env = float(std::min(1.0, t / 0.003)) * (0.7f * longEnv() + 0.3f * shortEnv());
        out[i] = pk(hp(rng.bipolar())) * env * vel * 0.8f;
    }
    fadeEdges(out, 0.0, 0.05);
    return out;
}

Mono timpani(float hz, float vel, uint64_t seed) {
    Rng rng(seed);
    Mono out(samples(1.2));
    auto bp = Biquad::bandpass(hz * 2, 1.5);
    Decay bend(0.05), body(0.45), over(0.25), strikeEnv(0.02);
    Phasor p1, p2;
    for (size_t i = 0; i < out.size(); ++i) {
        double f = hz * (1 + 0.04 * bend());
        float b = sinCycles(p1(f)) * body() + 0.35f * sinCycles(p2(f * 1.5)) * over();
        float strike = bp(rng.bipolar()) * strikeEnv() * 0.8f;
        out[i] = (b + strike) * vel * 0.8f;
    }
    fadeEdges(out, 0.0, 0.05);
    return out;
}

}  // namespace bp::dsp
