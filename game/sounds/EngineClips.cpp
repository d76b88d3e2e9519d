// The bus's diesel: a six-cylinder four-stroke, three firings per crank turn. Each
// firing is a short exhaust pulse (pipe and body resonances plus a breath of noise)
// with the hard "clack" of diesel combustion on top; cylinders differ a little in
// strength and timing, which gives the idle its lope. Under it run the valve train's
// ticking, an injector tick, a timing-gear whine and a low rumble. Content is kept
// below about 7 kHz because the loop is played up to 2.5 times faster.
#include <functional>

#include "audio/Dsp.h"
#include "game/sounds/GameClips.h"

namespace bp {

using namespace dsp;

namespace {

struct Event {
    double pos;      // sample
    float amp;       // combustion strength (0 for a bare compression)
    float compress;  // strength of the compression "chuff" (cranking)
    int cylinder;
};

// Per-cylinder character, fixed so the lope repeats every two turns.
constexpr float kCylGain[6] = {1.0f, 0.93f, 1.05f, 0.97f, 0.9f, 1.03f};
constexpr float kCylTiming[6] = {0.0f, 0.012f, -0.008f, 0.006f, -0.014f, 0.004f};  // of a firing period
constexpr float kCylTone[6] = {1.0f, 1.03f, 0.98f, 1.01f, 0.97f, 1.02f};

// One combustion (or compression) pulse, starting at sample 0.
Mono firingPulse(float amp, float compress, float tone, Rng& rng) {
    Mono p(samples(0.06));
    const float f1 = 72.f * tone * rng.range(0.98f, 1.02f);
    const float f2 = 165.f * tone * rng.range(0.97f, 1.03f);
    const float f3 = 320.f * tone * rng.range(0.96f, 1.04f);
    const float f4 = 540.f * tone * rng.range(0.95f, 1.05f);
    Phasor p1, p2, p3, p4, pc;
    Decay d1(0.016), d2(0.011), d3(0.007), d4(0.005), breath(0.009), knockEnv(0.0025), chuffEnv(0.03);
    auto breathBp = Biquad::bandpass(rng.range(420.f, 520.f), 0.8);
    auto knockBp1 = Biquad::bandpass(rng.range(2000.f, 2300.f), 3.0);
    auto knockBp2 = Biquad::bandpass(rng.range(3000.f, 3400.f), 4.0);
    auto chuffLp = Biquad::lowpass(300, 0.7);
    const float knock = amp * rng.range(0.8f, 1.2f);
    for (size_t i = 0; i < p.size(); ++i) {
        double t = double(i) * kDt;
        // A fast but not instant pressure rise keeps the pulse from clicking.
        float rise = float(std::min(1.0, t / 0.0012));
        float body = 1.0f * d1() * sinCycles(p1(f1)) + 0.7f * d2() * sinCycles(p2(f2)) +
                     0.45f * d3() * sinCycles(p3(f3)) + 0.25f * d4() * sinCycles(p4(f4));
        float n = rng.bipolar();
        float exhaust = body + 0.5f * breathBp(n) * breath();
        float clack = (knockBp1(n) + 0.7f * knockBp2(n)) * knockEnv() * 1.3f;
        float chuff = (0.8f * sinCycles(pc(55.f * tone)) + 0.6f * chuffLp(n)) * chuffEnv();
        p[i] = rise * (amp * exhaust + knock * clack * 0.55f + compress * chuff * 0.6f);
    }
    fadeEdges(p, 0.0, 0.01);
    return p;
}

struct EngineDesc {
    size_t length;  // samples
    bool loop;
    std::function<double(double)> rpm;   // crank speed at time t
    std::function<float(double)> fuel;   // combustion strength at time t, 0 while cranking
    std::function<float(double)> level;  // overall envelope
    uint64_t seed;
};

// Crank angle per sample (in turns) and the firing events along it.
Mono renderDiesel(const EngineDesc& d, const std::vector<double>& crank, const std::vector<Event>& events) {
    Rng rng(d.seed);
    Mono out(d.length, 0.f);
    for (const Event& e : events) {
        Mono p = firingPulse(e.amp, e.compress, kCylTone[e.cylinder], rng);
        mixInto(out, p, long(std::lround(e.pos)), 1.f, d.loop);
    }

    // Continuous layers, all functions of the crank angle so they follow the speed.
    Mono mech(d.length), rumble(d.length), inj(d.length, 0.f);
    for (size_t i = 0; i < d.length; ++i) {
        mech[i] = rng.bipolar();
        rumble[i] = rng.bipolar();
    }
    auto mechBp = Biquad::bandpass(2600, 0.9);
    auto mechBp2 = Biquad::bandpass(1300, 1.2);
    if (d.loop) {
        filterLoop(
            mech, [&](float x) { return mechBp(x) + 0.6f * mechBp2(x); }, samples(0.5));
    } else {
        filter(mech, [&](float x) { return mechBp(x) + 0.6f * mechBp2(x); });
    }
    auto rLp1 = Biquad::lowpass(110, 0.7), rLp2 = Biquad::lowpass(110, 0.7);
    if (d.loop)
        filterLoop(
            rumble, [&](float x) { return rLp2(rLp1(x)); }, samples(0.5));
    else
        filter(rumble, [&](float x) { return rLp2(rLp1(x)); });

    for (size_t i = 0; i < d.length; ++i) {
        const double turns = crank[i];
        const double t = double(i) * kDt;
        // Valve train: two ticks per firing (open and close), sharp peaks on the angle.
        double fp = turns * 3.0;  // firing phase
        double ph = fp - std::floor(fp);
        double tick = std::exp(-ph * 28.0) + 0.6 * std::exp(-std::abs(ph - 0.55) * 40.0);
        float speed = float(std::clamp(d.rpm(t) / 720.0, 0.2, 2.0));
        mech[i] *= float(0.10 + 0.35 * tick) * speed * (0.3f + 0.7f * d.fuel(t));
        // Timing gears: 27 teeth a turn.
        float whine = 0.012f * sinCycles(turns * 27.0) * speed;
        float rumbleAm = float(0.6 + 0.4 * std::cos(2 * kPi * fp));
        out[i] += 0.5f * mech[i] + whine + 1.3f * rumble[i] * rumbleAm * (0.4f + 0.6f * d.fuel(t));
    }

    // The injector's faint tick just before each firing.
    for (const Event& e : events) {
        if (e.amp <= 0) continue;
        Mono tick(samples(0.002));
        auto hp = Biquad::highpass(3500);
        for (size_t i = 0; i < tick.size(); ++i)
            tick[i] = hp(rng.bipolar()) * (1.f - float(i) / float(tick.size()));
        mixInto(out, tick, long(std::lround(e.pos - samples(0.003))), 0.05f * e.amp, d.loop);
    }

    // Exhaust body and band limit: a warm bump, nothing above ~7 kHz, no DC.
    auto eq = Biquad::peaking(130, 0.9, 3.5);
    auto lp1 = Biquad::lowpass(6500, 0.7071), lp2 = Biquad::lowpass(6500, 0.7071);
    auto hp = Biquad::highpass(28, 0.7071);
    auto chain = [&](float x) { return hp(lp2(lp1(eq(x)))); };
    if (d.loop)
        filterLoop(out, chain, samples(0.5));
    else
        filter(out, chain);
    for (size_t i = 0; i < d.length; ++i) out[i] *= d.level(double(i) * kDt);
    // Saturation packs the pulses together so the loop stays audible at low volume.
    normalizePeak(out, 0.f);
    for (auto& v : out) v = softClip(1.6f * v);
    return out;
}

}  // namespace

AudioClipPtr synthEngineLoop() {
    // 72 firings at 36 Hz make exactly two seconds (12 whole engine cycles), so every
    // layer repeats seamlessly.
    constexpr int kFirings = 72;
    const size_t period = size_t(kRate / kEngineLoopFiringHz);  // 1225 samples
    EngineDesc d;
    d.length = period * kFirings;
    d.loop = true;
    d.rpm = [](double) { return 720.0; };
    d.fuel = [](double) { return 1.f; };
    d.level = [](double) { return 1.f; };
    d.seed = 0xD1E5E1;
    std::vector<double> crank(d.length);
    for (size_t i = 0; i < d.length; ++i) crank[i] = double(i) * (kFirings / 3.0) / double(d.length);
    std::vector<Event> events;
    Rng rng(77);
    for (int k = 0; k < kFirings; ++k) {
        int c = k % 6;
        double jitter = 0.004 * rng.gauss();
        double pos = (double(k) + kCylTiming[c] + jitter) * double(period);
        events.push_back({pos, kCylGain[c] * (1.f + 0.05f * rng.gauss()), 0.f, c});
    }
    Mono out = renderDiesel(d, crank, events);
    normalizePeak(out, -1.f);
    return AudioClip::fromFloat("EngineLoop", kRate, 1, std::move(out));
}

AudioClipPtr synthStarter() {
    // Time line (s): solenoid clack at 0, cranking from 0.05, the catch at 0.95, a flare
    // to ~1050 rpm, settling to idle, and a fade from 1.7 to 2.3.
    const double catchAt = 0.95, total = 2.3;
    auto smooth = [](double x) {
        x = std::clamp(x, 0.0, 1.0);
        return x * x * (3 - 2 * x);
    };
    auto baseRpm = [&](double t) {
        if (t < 0.05) return 190.0 * smooth(t / 0.05);
        if (t < catchAt) return 190.0 + 15.0 * std::sin(t * 3.1);
        if (t < 1.3) return 200.0 + 850.0 * smooth((t - catchAt) / 0.35);
        return 1050.0 - 330.0 * smooth((t - 1.3) / 0.6);
    };
    auto fuel = [&](double t) { return float(smooth((t - catchAt) / 0.08)); };
    EngineDesc d;
    d.length = samples(total);
    d.loop = false;
    d.fuel = fuel;
    d.level = [&](double t) { return float(1.0 - smooth((t - 1.7) / 0.6)); };
    d.seed = 0x57A127;

    // Integrate the crank: while cranking, each compression slows it down.
    std::vector<double> crank(d.length), rpmAt(d.length);
    std::vector<Event> events;
    Rng rng(99);
    double turns = 0;
    long lastFiring = -1;
    for (size_t i = 0; i < d.length; ++i) {
        double t = double(i) * kDt;
        double rpm = baseRpm(t);
        if (t < catchAt + 0.1) rpm *= 1.0 - 0.22 * (1 - fuel(t)) * std::cos(2 * kPi * 3 * turns);
        rpmAt[i] = rpm;
        crank[i] = turns;
        turns += rpm / 60.0 / kRate;
        long firing = long(std::floor(turns * 3.0));
        if (firing != lastFiring && t > 0.05) {
            int c = int(firing % 6);
            float f = fuel(t);
            events.push_back({double(i) + kCylTiming[c] * kRate / std::max(rpm / 20.0, 5.0),
                              f * kCylGain[c] * (1.f + 0.05f * rng.gauss()), 1.f - f, c});
        }
        lastFiring = firing;
    }
    d.rpm = [&](double t) { return rpmAt[std::min(size_t(t * kRate), d.length - 1)]; };
    Mono out = renderDiesel(d, crank, events);

    // The starter motor: a geared whine that follows the crank speed, with the commutator
    // buzz, and the solenoid's clack at the start. It drops out just after the catch.
    Rng mr(5);
    SawOsc whine;
    Phasor hum;
    auto whineBp = Biquad::bandpass(900, 0.8);
    auto buzzBp = Biquad::bandpass(1800, 1.5);
    Mono motor(d.length, 0.f);
    for (size_t i = 0; i < d.length; ++i) {
        double t = double(i) * kDt;
        double crankHz = rpmAt[i] / 60.0;
        double engaged =
            t < catchAt + 0.05 ? smooth(t / 0.04) : std::max(0.0, 1.0 - (t - catchAt - 0.05) / 0.15);
        if (engaged <= 0) continue;
        // After disengaging the motor freewheels down from its last speed.
        // Gear mesh of the pinion on a 130-tooth flywheel ring.
        double motorHz = t < catchAt + 0.05
                             ? crankHz * 130.0
                             : 190.0 / 60.0 * 130.0 * (1.0 - 0.5 * (t - catchAt - 0.05) / 0.15);
        float w = whineBp(whine(motorHz));
        float b = buzzBp(mr.bipolar()) * (0.6f + 0.4f * sinCycles(hum(motorHz / 10)));
        motor[i] = float(engaged) * (0.55f * w + 0.35f * b);
    }
    Mono clack(samples(0.05));
    {
        Decay e1(0.006), e2(0.02);
        Phasor a, b;
        auto bp = Biquad::bandpass(2500, 2.0);
        for (size_t i = 0; i < clack.size(); ++i)
            clack[i] = 0.9f * bp(mr.bipolar()) * e1() + 0.5f * sinCycles(a(95)) * e2() +
                       0.25f * sinCycles(b(730)) * e2();
    }
    mixInto(motor, clack, 0, 1.f, false);
    normalizePeak(motor, -3.f);
    for (size_t i = 0; i < d.length; ++i) out[i] = out[i] * 0.85f + motor[i] * 0.55f;
    fadeEdges(out, 0.0, 0.05);
    normalizePeak(out, -2.f);
    return AudioClip::fromFloat("CarStart", kRate, 1, std::move(out));
}

}  // namespace bp
