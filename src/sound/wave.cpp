// The WAVE reader. All words are little-endian and read byte by byte.
#include "sound/wave.h"

#include "base/little_endian.h"
#include "platform/resources.h"

namespace zorvik {

namespace {

using le::read16;
using le::read32;

bool tagIs(const uint8_t* p, const char* tag) {
    return p[0] == uint8_t(tag[0]) && p[1] == uint8_t(tag[1]) && p[2] == uint8_t(tag[2]) &&
           p[3] == uint8_t(tag[3]);
}

}  // namespace

bool parseWave(std::span<const uint8_t> bytes, WaveClip& out) {
    out = WaveClip{};
    if (bytes.size() < 12) return false;
    const uint8_t* b = bytes.data();
    if (!tagIs(b, "RIFF") || !tagIs(b + 8, "WAVE")) return false;
    // Chunk headers are looked for inside the area the RIFF size gives, cut to the bytes when
    // it claims more than there is.
    uint64_t end = 8 + uint64_t(read32(b + 4));
    if (end > bytes.size()) end = bytes.size();
    bool haveFormat = false, haveData = false;
    uint64_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* chunk = b + pos;
        uint64_t size = read32(chunk + 4);
        uint64_t data = pos + 8;
        // A chunk that starts in the area is taken whole, as writers that get the RIFF size
        // a little wrong expect; but never beyond the bytes there are.
        if (size > bytes.size() - data) return false;
        if (tagIs(chunk, "fmt ") && !haveFormat) {
            if (size < 14) return false;
            const uint8_t* f = b + data;
            out.formatBytes = bytes.subspan(size_t(data), size_t(size));
            out.format.formatTag = read16(f);
            out.format.channels = read16(f + 2);
            out.format.samplesPerSecond = read32(f + 4);
            out.format.averageBytesPerSecond = read32(f + 8);
            out.format.blockAlign = read16(f + 12);
            if (size >= 16) {
                out.format.bitsPerSample = read16(f + 14);
            } else if (out.format.channels) {
                // The short form leaves the sample size to the block size.
                out.format.bitsPerSample =
                    uint16_t(out.format.blockAlign / out.format.channels * 8);
            }
            haveFormat = true;
        } else if (tagIs(chunk, "data") && !haveData) {
            out.samples = bytes.subspan(size_t(data), size_t(size));
            haveData = true;
        }
        if (haveFormat && haveData) return true;
        pos = data + size + (size & 1);
    }
    out = WaveClip{};
    return false;
}

platform::AudioBuffer createSoundBuffer(platform::Audio& audio, std::span<const uint8_t> wave) {
    WaveClip clip;
    if (!parseWave(wave, clip) || clip.samples.empty()) return 0;
    return audio.createBuffer(clip.format, clip.samples.data(), uint32_t(clip.samples.size()));
}

platform::AudioBuffer createSoundBuffer(platform::Audio& audio, uint32_t name) {
    platform::Resource r = platform::findResource("WAVE", name);
    return r.found ? createSoundBuffer(audio, r.bytes) : 0;
}

}  // namespace zorvik
