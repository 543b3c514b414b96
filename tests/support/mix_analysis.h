#pragma once
// Measures of a recorded mix: how close it comes to full scale, how far it jumps into
// silence (a click where a clip was cut off), and how much of its energy lies above a
// frequency (the mirror images a poor rate converter leaves above the clips' band).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::mixcheck {

// One channel of an interleaved recording, as floats in [-1, 1]. `format` "f32" or "s16".
inline std::vector<float> readChannel(const std::string& path, const std::string& format,
                                      int channels, int channel) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    const size_t width = format == "f32" ? 4 : 2;
    const size_t frame = width * size_t(channels);
    for (size_t at = 0; at + frame <= bytes.size(); at += frame) {
        const char* p = bytes.data() + at + width * size_t(channel);
        if (width == 4) {
            float f;
            std::copy(p, p + 4, reinterpret_cast<char*>(&f));
            out.push_back(f);
        } else {
            int16_t v;
            std::copy(p, p + 2, reinterpret_cast<char*>(&v));
            out.push_back(float(v) / 32768.0f);
        }
    }
    return out;
}

inline float peakOf(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Samples at or beyond `level` of full scale.
inline size_t samplesAtFullScale(const std::vector<float>& x, float level = 32767.0f / 32768.0f) {
    return size_t(
        std::count_if(x.begin(), x.end(), [&](float v) { return std::fabs(v) >= level; }));
}

// The largest step between a sound and at least `quiet` samples of exact silence, on
// either side: what a clip cut off (or started) without a fade leaves behind.
inline float largestJumpAtSilence(const std::vector<float>& x, size_t quiet = 64) {
    float worst = 0;
    size_t zeros = 0;
    for (size_t i = 0; i < x.size(); ++i) {  // out of silence
        if (x[i] == 0.0f) {
            ++zeros;
            continue;
        }
        if (zeros >= quiet) worst = std::max(worst, std::fabs(x[i]));
        zeros = 0;
    }
    zeros = 0;
    for (size_t i = x.size(); i-- > 0;) {  // into silence
        if (x[i] == 0.0f) {
            ++zeros;
            continue;
        }
        if (zeros >= quiet) worst = std::max(worst, std::fabs(x[i]));
        zeros = 0;
    }
    return worst;
}

// The largest step between two neighbouring samples.
inline float largestStep(const std::vector<float>& x) {
    float worst = 0;
    for (size_t i = 1; i < x.size(); ++i) worst = std::max(worst, std::fabs(x[i] - x[i - 1]));
    return worst;
}

inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * M_PI / double(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> t(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                t *= w;
            }
        }
    }
}

// Energy above `hz` against the whole, in decibels, over the 2^k samples from `start`
// (Blackman-Harris window, whose side lobes lie below -92 dB). Very negative for silence.
inline double energyAboveDb(const std::vector<float>& x, size_t start, size_t length, int rate,
                            double hz) {
    if (start + length > x.size()) return 0;
    std::vector<std::complex<double>> a(length);
    for (size_t i = 0; i < length; ++i) {
        const double t = 2 * M_PI * double(i) / double(length - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = double(x[start + i]) * w;
    }
    fft(a);
    double above = 0, all = 0;
    for (size_t k = 1; k < length / 2; ++k) {
        const double e = std::norm(a[k]);
        all += e;
        if (double(k) * rate / double(length) > hz) above += e;
    }
    if (all <= 0) return -400;
    return 10 * std::log10(std::max(above, 1e-300) / all);
}

}  // namespace zorvik::mixcheck
