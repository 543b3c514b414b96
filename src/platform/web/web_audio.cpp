// Sound in the page: every buffer is a voice of the common mix (platform/mix_bus.h), which
// the page's audio output asks for block by block. Clips are converted once at load to the
// output's rate with a windowed-sinc resampler of our own.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "base/little_endian.h"
#include "platform/audio.h"
#include "platform/mix_bus.h"
#include "platform/resources.h"
#include "platform/web/web_js.h"
#include "platform/web/web_services.h"

namespace zorvik {

namespace platform::web {

namespace {

// A block of 1024 frames is 21 ms at 48 kHz: short enough for a serve to sound with its key.
constexpr int kBlockFrames = 1024;

// Kaiser-windowed sinc, 32 zero crossings a side at the lower of the two rates; each
// output sample's weights are normalised to a sum of one, so DC keeps its level. For a
// whole-number ratio (the clips' 11025 Hz into the output's 44100) the weights of each of
// the ratio's phases are computed once.
double kaiser(double r) {
    const auto bessel0 = [](double x) {
        double sum = 1, term = 1;
        for (int k = 1; k < 30; ++k) {
            term *= (x / (2 * k)) * (x / (2 * k));
            sum += term;
        }
        return sum;
    };
    constexpr double kBeta = 8.6;
    static const double norm = bessel0(kBeta);
    return r >= 1 ? 0.0 : bessel0(kBeta * std::sqrt(1 - r * r)) / norm;
}

double weight(double t, double cutoff, double reach) {
    const double x = 3.14159265358979 * t * cutoff;
    return (x == 0 ? 1.0 : std::sin(x) / x) * kaiser(std::fabs(t) / reach);
}

bool sincResample(const std::vector<float>& in, int channels, double inRate, double outRate,
                  std::vector<float>& out) {
    constexpr int kTaps = 32;
    const size_t frames = in.size() / size_t(channels);
    const double step = inRate / outRate;
    const double cutoff = std::min(1.0, outRate / inRate) * 0.97;
    const double reach = kTaps / cutoff;  // the filter's half length in input frames
    const size_t outFrames = size_t(std::floor(double(frames) / step));
    out.assign(outFrames * size_t(channels), 0.0f);
    const long span = long(std::ceil(reach));
    const double ratio = outRate / inRate;
    const long phases = long(std::lround(ratio));
    const bool whole = phases >= 1 && phases <= 16 && std::fabs(ratio - double(phases)) < 1e-9;
    // Weights by phase and offset from the input frame at or before the output's position.
    std::vector<double> table;
    if (whole) {
        table.resize(size_t(phases) * size_t(2 * span + 1));
        for (long p = 0; p < phases; ++p)
            for (long d = -span; d <= span; ++d)
                table[size_t(p * (2 * span + 1) + d + span)] =
                    weight(double(d) - double(p) / double(phases), cutoff, reach);
    }
    for (size_t o = 0; o < outFrames; ++o) {
        const double centre = double(o) * step;
        const long base = whole ? long(o) / phases : long(std::floor(centre));
        const long phase = whole ? long(o) % phases : 0;
        double acc[2] = {0, 0}, sum = 0;
        for (long d = -span; d <= span; ++d) {
            const long i = base + d;
            if (i < 0 || i >= long(frames)) continue;
            const double w = whole ? table[size_t(phase * (2 * span + 1) + d + span)]
                                   : weight(double(i) - centre, cutoff, reach);
            sum += w;
            for (int c = 0; c < channels; ++c)
                acc[c] += w * in[size_t(i) * size_t(channels) + size_t(c)];
        }
        if (sum <= 0) sum = 1;
        for (int c = 0; c < channels; ++c)
            out[o * size_t(channels) + size_t(c)] = float(acc[c] / sum);
    }
    return true;
}

// The format and samples of a WAVE resource; false when it is not a PCM WAVE file.
bool readWave(std::span<const uint8_t> bytes, PcmFormat& format, const uint8_t*& samples,
              uint32_t& size) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t length = le::read32(chunk + 4);
        if (length > bytes.size() - at - 8) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            format.formatTag = le::read16(chunk + 8);
            format.channels = le::read16(chunk + 10);
            format.samplesPerSecond = le::read32(chunk + 12);
            format.averageBytesPerSecond = le::read32(chunk + 16);
            format.blockAlign = le::read16(chunk + 20);
            format.bitsPerSample = le::read16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = chunk + 8;
            size = length;
            haveData = true;
        }
        at += 8 + size_t(length) + (length & 1);
    }
    return haveFormat && haveData;
}

class WebAudio : public MixedAudio {
public:
    explicit WebAudio(int rate) : MixedAudio(rate, 2) { zw_audio_start(kBlockFrames); }

    void pauseAll(bool paused) override { zw_audio_pause(paused ? 1 : 0); }
    void mix(float* out, int frames) { bus.mix(out, frames); }

private:
    std::shared_ptr<const MixClip> convert(const PcmFormat& f, const uint8_t* samples,
                                           uint32_t size) override {
        return convertClip(f, samples, size, bus.rate(), sincResample);
    }

    std::shared_ptr<const MixClip> waveClip(uint32_t resource) override {
        Resource r = findResource("WAVE", resource);
        if (!r.found) return nullptr;
        PcmFormat f;
        const uint8_t* samples = nullptr;
        uint32_t size = 0;
        std::shared_ptr<const MixClip> clip;
        if (readWave(r.bytes, f, samples, size)) clip = convert(f, samples, size);
        if (!clip) std::fprintf(stderr, "zorvik: WAVE %u cannot be played\n", resource);
        return clip;
    }
};

WebAudio* theAudio = nullptr;

}  // namespace

Audio* createAudio() {
    const int rate = zw_audio_open();
    if (rate <= 0) {
        std::fprintf(stderr, "zorvik: this browser has no audio output; the game runs silent\n");
        return nullptr;
    }
    theAudio = new WebAudio(rate);
    return theAudio;
}

}  // namespace platform::web

}  // namespace zorvik

extern "C" EMSCRIPTEN_KEEPALIVE void zorvik_web_mix(float* out, int frames) {
    using zorvik::platform::web::theAudio;
    if (theAudio) {
        theAudio->mix(out, frames);
    } else {
        for (int i = 0; i < 2 * frames; ++i) out[i] = 0.0f;
    }
}
