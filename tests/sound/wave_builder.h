#pragma once
// Builds small RIFF WAVE files chunk by chunk, including damaged ones.
#include <cstdint>
#include <string>
#include <vector>

#include "support/file_builders.h"

namespace zorvik {

namespace wavetest {

using testfiles::putU16LE;
using testfiles::putU32LE;

class WaveBuilder {
public:
    // A chunk with its data; odd sizes get the pad byte unless `pad` is false.
    WaveBuilder& chunk(const std::string& tag, const std::vector<uint8_t>& data, bool pad = true) {
        body.insert(body.end(), tag.begin(), tag.begin() + 4);
        putU32LE(body, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        if (pad && (data.size() & 1)) body.push_back(0);
        return *this;
    }
    // The PCM format record, cut to `size` bytes (16 is the full record).
    WaveBuilder& fmt(uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16) {
        std::vector<uint8_t> f;
        uint16_t align = uint16_t(channels * bits / 8);
        putU16LE(f, 1);
        putU16LE(f, channels);
        putU32LE(f, rate);
        putU32LE(f, rate * align);
        putU16LE(f, align);
        putU16LE(f, bits);
        f.resize(size, 0);
        return chunk("fmt ", f);
    }
    WaveBuilder& data(const std::vector<uint8_t>& samples) { return chunk("data", samples); }
    WaveBuilder& sizeDelta(int32_t d) {
        delta = d;
        return *this;
    }
    std::vector<uint8_t> bytes(const char* riff = "RIFF", const char* wave = "WAVE") const {
        std::vector<uint8_t> out(riff, riff + 4);
        putU32LE(out, uint32_t(int32_t(body.size() + 4) + delta));
        out.insert(out.end(), wave, wave + 4);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    std::vector<uint8_t> body;
    int32_t delta = 0;
};

// A mono 8-bit clip of `n` samples.
inline std::vector<uint8_t> simpleClip(size_t n = 64, uint32_t rate = 11025) {
    std::vector<uint8_t> samples(n);
    for (size_t i = 0; i < n; ++i) samples[i] = uint8_t(128 + ((i & 8) ? 40 : -40));
    return WaveBuilder().fmt(1, rate, 8).data(samples).bytes();
}

}  // namespace wavetest

}  // namespace zorvik
