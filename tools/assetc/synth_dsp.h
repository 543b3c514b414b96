#pragma once
// The synthesiser's signal blocks: noise, filters, oscillators, envelopes and the two
// send effects. The per-sample ones are inline: they run millions of times per clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "wave_file.h"

namespace assetc::synth {

constexpr int kOversample = 4;
constexpr double kRate = double(kSampleRate) * kOversample;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxTail = 4.0;  // seconds a note may ring past its end

// Deterministic noise: the same clip always gets the same random stream.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return double(next()) / 4294967296.0; }  // 0 .. 1
    double bipolar() { return uniform() * 2.0 - 1.0; }
};

// Zero-delay-feedback state-variable filter: stable at any cutoff and resonance.
struct Svf {
    double ic1 = 0, ic2 = 0;
    struct Out {
        double low, band, high;
    };
    Out run(double x, double cutoff, double resonance) {
        cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
        const double g = std::tan(kPi * cutoff / kRate);
        const double k = 2.0 - 2.0 * std::clamp(resonance, 0.0, 0.97);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + g * a1 * v3;
        const double v2 = ic2 + g * v1;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }
};

// Second-order Butterworth low-pass section (fixed cutoff), direct form I.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad lowpass(double cutoff, double rate, double q) {
        Biquad f;
        const double w = 2 * kPi * cutoff / rate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        const double a0 = 1 + alpha;
        f.b0 = (1 - c) / 2 / a0;
        f.b1 = (1 - c) / a0;
        f.b2 = f.b0;
        f.a1 = -2 * c / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Attack-decay-sustain-release, linear attack and exponential-ish decay and release.
inline double adsr(double t, double held, double a, double d, double s, double r) {
    double level;
    if (t < a)
        level = t / a;
    else if (d > 0)
        level = s + (1 - s) * std::exp(-(t - a) / d);
    else
        level = s;
    if (t >= held) {
        double atRelease;
        if (held < a)
            atRelease = held / a;
        else if (d > 0)
            atRelease = s + (1 - s) * std::exp(-(held - a) / d);
        else
            atRelease = s;
        level = r > 0 ? atRelease * std::exp(-(t - held) / r) : 0;
        if (t - held > r * 7) level = 0;
    }
    return level;
}

inline double oscillator(const std::string& wave, double& phase, double freq, double pulseWidth) {
    const double dt = freq / kRate;
    double v = 0;
    if (wave == "sine") {
        v = std::sin(2 * kPi * phase);
    } else if (wave == "tri") {
        v = 1.0 - 4.0 * std::fabs(phase - 0.5);
    } else if (wave == "saw") {
        v = 2.0 * phase - 1.0 - polyBlep(phase, dt);
    } else {  // square and pulse
        const double pw = wave == "square" ? 0.5 : pulseWidth;
        v = phase < pw ? 1.0 : -1.0;
        v += polyBlep(phase, dt);
        v -= polyBlep(std::fmod(phase + 1.0 - pw, 1.0), dt);
    }
    phase += dt;
    phase -= std::floor(phase);
    return v;
}

// A small mono room: eight damped combs into four all-passes (the classic tunings).
void applyReverb(std::vector<double>& wet, double size);

// A darkening feedback delay; `wet` becomes the echoes alone.
void applyEcho(std::vector<double>& wet, double delaySeconds, double feedback);

// 0 maps to -120 dB, so a silent clip still prints a number.
double toDb(double v);

}  // namespace assetc::synth
