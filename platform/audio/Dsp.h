// Small signal-processing kit for synthesizing the game's clips: a deterministic noise
// source, filters, oscillators with band-limited edges, buffer mixing that can wrap
// around a loop, and a plate-like reverb. Everything is deterministic for a given build.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bp::dsp {

constexpr int kRate = 44100;         // Hz, every synthesized clip
constexpr double kDt = 1.0 / kRate;  // seconds per sample
constexpr double kPi = 3.14159265358979323846;

using Mono = std::vector<float>;

struct Stereo {
    Mono l, r;
    explicit Stereo(size_t n = 0) : l(n, 0.f), r(n, 0.f) {}
    size_t size() const { return l.size(); }
};

inline float dbToGain(float db) {
    return std::pow(10.f, db / 20.f);
}
inline float midiHz(float note) {
    return 440.f * std::pow(2.f, (note - 69.f) / 12.f);
}
inline size_t samples(double seconds) {
    return size_t(std::lround(seconds * kRate));
}

// xorshift64*: the same sequence on every platform for a given seed.
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    float bipolar() { return float(uniform() * 2.0 - 1.0); }                        // [-1, 1)
    float range(float lo, float hi) { return lo + float(uniform()) * (hi - lo); }
    // Roughly normal, unit variance (sum of four uniforms).
    float gauss() {
        double s = uniform() + uniform() + uniform() + uniform();
        return float((s - 2.0) * 1.7320508);
    }

  private:
    uint64_t s_;
};

// RBJ biquad, transposed direct form II.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;

    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad q;
        q.b0 = float(b0 / a0);
        q.b1 = float(b1 / a0);
        q.b2 = float(b2 / a0);
        q.a1 = float(a1 / a0);
        q.a2 = float(a2 / a0);
        return q;
    }
    static Biquad lowpass(double hz, double q = 0.7071) {
        double w = 2 * kPi * hz / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
        return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    static Biquad highpass(double hz, double q = 0.7071) {
        double w = 2 * kPi * hz / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
        return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
    // Unit gain at the centre frequency.
    static Biquad bandpass(double hz, double q) {
        double w = 2 * kPi * hz / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
        return make(al, 0, -al, 1 + al, -2 * c, 1 - al);
    }
    static Biquad peaking(double hz, double q, double db) {
        double A = std::pow(10.0, db / 40), w = 2 * kPi * hz / kRate, c = std::cos(w),
               al = std::sin(w) / (2 * q);
        return make(1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
    }
    // Keeps the state, changes the response (for swept filters).
    void retune(const Biquad& o) {
        b0 = o.b0;
        b1 = o.b1;
        b2 = o.b2;
        a1 = o.a1;
        a2 = o.a2;
    }
    float operator()(float x) {
        float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

struct OnePole {
    float a = 0, z = 0;
    static OnePole lowpass(double hz) {
        OnePole p;
        p.a = float(1.0 - std::exp(-2 * kPi * hz / kRate));
        return p;
    }
    float operator()(float x) { return z += a * (x - z); }
};

// floor() without a library call (baseline x86-64 has no rounding instruction).
inline double floorFast(double x) {
    double t = double(int64_t(x));
    return t > x ? t - 1.0 : t;
}

// sin(2 pi cycles), fast: a folded 9th-order polynomial, error below 2e-5.
inline float sinCycles(double cycles) {
    float y = float(cycles - floorFast(cycles));  // [0, 1)
    if (y > 0.75f)
        y -= 1.f;
    else if (y > 0.25f)
        y = 0.5f - y;  // now in [-0.25, 0.25]
    const float z = y * 6.28318531f, z2 = z * z;
    return z * (1.f + z2 * (-1.f / 6 + z2 * (1.f / 120 + z2 * (-1.f / 5040 + z2 * (1.f / 362880)))));
}

// tanh-like saturation (a Pade approximant), exact at 0, +-1 beyond +-3.
inline float fastTanh(float x) {
    if (x > 3.f) return 1.f;
    if (x < -3.f) return -1.f;
    const float x2 = x * x;
    return x * (27.f + x2) / (27.f + 9.f * x2);
}

// exp(-t / tau) sampled step by step.
struct Decay {
    double v = 1, k = 1;
    explicit Decay(double tauSeconds) : k(std::exp(-1.0 / (tauSeconds * kRate))) {}
    float operator()() {
        float out = float(v);
        v *= k;
        return out;
    }
};

// Linear attack, hold while the key is down, linear release; times in seconds.
struct Gate {
    double attack, held, release;
    float operator()(double t) const {
        float a = t < attack ? float(t / attack) : 1.f;
        float r = t < held ? 1.f : std::max(0.f, 1.f - float((t - held) / release));
        return a * r;
    }
    double length() const { return held + release; }
};

// The same shape stepped sample by sample, without divisions.
class GateRun {
  public:
    explicit GateRun(const Gate& g)
        : attackN_(std::max(1.0, g.attack * kRate)),
          heldN_(g.held * kRate),
          releaseInv_(1.0 / std::max(1.0, g.release * kRate)) {}
    float operator()() {
        double i = n_;
        n_ += 1.0;
        float a = i < attackN_ ? float(i / attackN_) : 1.f;
        if (i < heldN_) return a;
        return a * std::max(0.f, 1.f - float((i - heldN_) * releaseInv_));
    }

  private:
    double attackN_, heldN_, releaseInv_, n_ = 0;
};

// Phase accumulator in cycles.
struct Phasor {
    double phase = 0;
    double operator()(double hz) {
        double p = phase;
        phase += hz * kDt;
        if (phase >= 1.0) phase -= floorFast(phase);
        return p;
    }
};

// A sine at a fixed frequency by recurrence, y[n] = 2 cos(w) y[n-1] - y[n-2]: two
// flops a sample, no table, no phase wrap.
struct SineOsc {
    double k, y1, y2;
    explicit SineOsc(double hz, double phaseCycles = 0) {
        const double w = 2 * kPi * hz / kRate, p = 2 * kPi * phaseCycles;
        k = 2 * std::cos(w);
        y1 = std::sin(p - w);
        y2 = std::sin(p - 2 * w);
    }
    float operator()() {
        double y = k * y1 - y2;
        y2 = y1;
        y1 = y;
        return float(y);
    }
};

// cos and sin of a fixed-frequency phase, advanced by rotation.
struct QuadOsc {
    double c = 1, s = 0, cw, sw;
    explicit QuadOsc(double hz) : cw(std::cos(2 * kPi * hz / kRate)), sw(std::sin(2 * kPi * hz / kRate)) {}
    void step() {
        double nc = c * cw - s * sw;
        s = s * cw + c * sw;
        c = nc;
    }
};

// sin and cos of a small angle (|x| < 2.5 rad), by their Taylor series.
inline float sinSmall(float x) {
    const float x2 = x * x;
    return x * (1.f + x2 * (-1.f / 6 +
                            x2 * (1.f / 120 + x2 * (-1.f / 5040 + x2 * (1.f / 362880 - x2 / 39916800.f)))));
}
inline float cosSmall(float x) {
    const float x2 = x * x;
    return 1.f +
           x2 * (-0.5f + x2 * (1.f / 24 + x2 * (-1.f / 720 + x2 * (1.f / 40320 + x2 * (-1.f / 3628800 +
                                                                                       x2 / 479001600.f)))));
}

// Correction that removes the aliasing step of a naive saw or square edge.
inline float polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return float(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return float(t * t + t + t + 1.0);
    }
    return 0.f;
}

struct SawOsc {
    double phase = 0;
    float operator()(double hz) {
        double dt = hz * kDt;
        float v = float(2.0 * phase - 1.0) - polyBlep(phase, dt);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

struct SquareOsc {
    double phase = 0;
    float operator()(double hz, double width = 0.5) {
        double dt = hz * kDt;
        float v = phase < width ? 1.f : -1.f;
        v += polyBlep(phase, dt);
        double t2 = phase - width;
        if (t2 < 0) t2 += 1.0;
        v -= polyBlep(t2, dt);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// Runs a filter over a loop so that its output is itself seamless: the first pass over
// the tail primes the state the loop's end leaves behind.
template <class F>
void filterLoop(Mono& x, F f, size_t primeSamples = 0) {
    if (x.empty()) return;
    size_t prime = std::min(primeSamples ? primeSamples : x.size(), x.size());
    for (size_t i = x.size() - prime; i < x.size(); ++i) f(x[i]);
    for (auto& v : x) v = f(v);
}

template <class F>
void filter(Mono& x, F f) {
    for (auto& v : x) v = f(v);
}

// dst[offset + i] += gain * src[i]; beyond the end it wraps (loops) or is dropped.
inline void mixInto(Mono& dst, const Mono& src, long offset, float gain, bool wrap) {
    const long n = long(dst.size());
    if (n == 0) return;
    long i = 0, count = long(src.size());
    while (i < count) {
        long j = offset + i;
        if (wrap) {
            j %= n;
            if (j < 0) j += n;
        } else if (j < 0) {
            i = -offset;
            continue;
        } else if (j >= n) {
            break;
        }
        // A straight run up to the end of dst (or of src).
        const long run = std::min(count - i, n - j);
        float* d = dst.data() + j;
        const float* s = src.data() + i;
        for (long k = 0; k < run; ++k) d[k] += gain * s[k];
        i += run;
    }
}

// Constant-power pan, pan in [-1, 1] (-1 left).
inline void mixInto(Stereo& dst, const Mono& src, long offset, float gain, float pan, bool wrap) {
    const double a = (pan + 1.0) * kPi / 4;
    mixInto(dst.l, src, offset, gain * float(std::cos(a)) * 1.41421356f, wrap);
    mixInto(dst.r, src, offset, gain * float(std::sin(a)) * 1.41421356f, wrap);
}

inline float peak(const Mono& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::abs(v));
    return p;
}
inline float peak(const Stereo& x) {
    return std::max(peak(x.l), peak(x.r));
}

inline double rms(const Mono& x) {
    double s = 0;
    for (float v : x) s += double(v) * v;
    return x.empty() ? 0.0 : std::sqrt(s / double(x.size()));
}
inline double rms(const Stereo& x) {
    return std::sqrt((rms(x.l) * rms(x.l) + rms(x.r) * rms(x.r)) / 2);
}

inline void scale(Mono& x, float g) {
    for (auto& v : x) v *= g;
}
inline void scale(Stereo& x, float g) {
    scale(x.l, g);
    scale(x.r, g);
}

template <class Buf>
void normalizePeak(Buf& x, float dbfs) {
    float p = peak(x);
    if (p > 0) scale(x, dbToGain(dbfs) / p);
}

inline std::vector<float> interleave(const Stereo& s) {
    std::vector<float> out(2 * s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out[2 * i] = s.l[i];
        out[2 * i + 1] = s.r[i];
    }
    return out;
}

// Gentle saturation: linear near zero, never beyond +-1.
inline float softClip(float x) {
    return fastTanh(x);
}

// Linear fade-in and fade-out over the given lengths (one-shot clips only).
inline void fadeEdges(Mono& x, double inSec, double outSec) {
    size_t a = std::min(samples(inSec), x.size()), b = std::min(samples(outSec), x.size());
    for (size_t i = 0; i < a; ++i) x[i] *= float(i) / float(a);
    for (size_t i = 0; i < b; ++i) x[x.size() - 1 - i] *= float(i) / float(b);
}

// Removes DC and sub-audio drift (a 20 Hz high-pass).
inline void removeDc(Mono& x, bool loop) {
    auto hp = Biquad::highpass(20.0);
    if (loop)
        filterLoop(x, hp, samples(1.0));
    else
        filter(x, hp);
}

// A stereo reverb: an eight-line feedback delay network with a Hadamard mixing matrix,
// damped lines (highs die first) and a diffused input. On a loop the tail wraps round,
// so the reverberated loop stays seamless.
class Reverb {
  public:
    // rt60: seconds for the tail to fall by 60 dB; damping in [0, 1), higher is darker.
    explicit Reverb(float rt60 = 1.6f, float damping = 0.35f) : damp_(damping) {
        static constexpr std::array<int, kLines> kLen = {1021, 1277, 1493, 1741, 1931, 2203, 2441, 2693};
        for (int i = 0; i < kLines; ++i) {
            len_[i] = kLen[i];
            gain_[i] = float(std::pow(10.0, -3.0 * kLen[i] / (double(rt60) * kRate)));
            line_[i].assign(kSize, 0.f);
        }
        diffuse_[0].assign(kDiffuseSize, 0.f);
        diffuse_[1].assign(kDiffuseSize, 0.f);
    }
    // Adds `wet` of the reverberated signal (fed from `send` of the dry mix) to x.
    void apply(Stereo& x, float send, float wet, bool loop) {
        const size_t n = x.size();
        if (n == 0) return;
        if (loop) {
            // Prime with the loop's last seconds so its start hears the end's tail.
            const size_t prime = std::min(n, samples(2.5));
            process(x, n - prime, n, send, 0.f);
        }
        process(x, 0, n, send, wet);
    }

  private:
    static constexpr int kLines = 8;
    static constexpr size_t kSize = 4096, kMask = kSize - 1;  // longer than every line
    static constexpr size_t kDiffuseSize = 512, kDiffuseMask = kDiffuseSize - 1;
    static constexpr int kDiffuseLen[2] = {142, 379};

    void process(Stereo& x, size_t from, size_t to, float send, float wet) {
        const float a = 1.f - damp_;
        for (size_t i = from; i < to; ++i) {
            float in = (x.l[i] + x.r[i]) * 0.5f * send;
            // Two all-passes smear the input so the first echoes do not flutter.
            for (int d = 0; d < 2; ++d) {
                float delayed = diffuse_[d][(w_ - size_t(kDiffuseLen[d])) & kDiffuseMask];
                float v = in + 0.6f * delayed;
                diffuse_[d][w_ & kDiffuseMask] = v;
                in = delayed - 0.6f * v;
            }
            float y[kLines];
            for (int k = 0; k < kLines; ++k) {
                float r = line_[k][(w_ - size_t(len_[k])) & kMask];
                lp_[k] += a * (r - lp_[k]);
                y[k] = lp_[k];
            }
            // Fast Walsh-Hadamard transform, scaled to stay lossless.
            float h[kLines];
            for (int k = 0; k < kLines; ++k) h[k] = y[k];
            for (int span = 1; span < kLines; span *= 2)
                for (int k = 0; k < kLines; k += 2 * span)
                    for (int j = k; j < k + span; ++j) {
                        float p = h[j], q = h[j + span];
                        h[j] = p + q;
                        h[j + span] = p - q;
                    }
            for (int k = 0; k < kLines; ++k)
                line_[k][w_ & kMask] = (k % 2 ? -in : in) + gain_[k] * h[k] * 0.35355339f;
            ++w_;
            if (wet != 0.f) {
                x.l[i] += wet * (y[0] - y[2] + y[4] - y[6]) * 0.5f;
                x.r[i] += wet * (y[1] - y[3] + y[5] - y[7]) * 0.5f;
            }
        }
    }

    float damp_;
    std::array<int, kLines> len_{};
    std::array<float, kLines> gain_{};
    std::array<float, kLines> lp_{};
    std::array<std::vector<float>, kLines> line_;
    std::array<std::vector<float>, 2> diffuse_;
    size_t w_ = kSize;  // write index; starts high so w_ - len never underflows
};

}  // namespace bp::dsp
