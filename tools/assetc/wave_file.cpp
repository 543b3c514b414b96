/*
 * Converts between 16-bit samples and WAVE bytes held in memory. Encoding appends a fixed 44-byte
 * header and then the samples, while parsing walks the chunks and reports the format and where the
 * samples lie, without copying them.
 */
#include "wave_file.h"

#include <cstring>

#include "byte_io.h"

namespace assetc {

std::vector<uint8_t> encodeWave(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes + 1);
    putTag(out, "RIFF");
    // Counts everything after this field: "WAVE", the 24-byte "fmt " chunk, the "data" header and
    // the samples, so an empty clip gives 36.
    putU32LE(out, 4 + 8 + 16 + 8 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32LE(out, 16);
    putU16LE(out, 1);  // PCM
    putU16LE(out, 1);  // mono
    putU32LE(out, kSampleRate);
    putU32LE(out, kSampleRate * 2);  // bytes per second
    putU16LE(out, 2);                // block align
    putU16LE(out, 16);               // bits per sample
    putTag(out, "data");
    putU32LE(out, dataBytes);
    for (int16_t s : samples) putU16LE(out, uint16_t(s));
    return out;
}

bool parseWaveFile(const std::vector<uint8_t>& bytes, WaveInfo& info, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < 12 || std::memcmp(&bytes[0], "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    // Summed in 64 bits so a huge RIFF size can't wrap; bytes past the RIFF size are ignored.
    const uint64_t end = std::min<uint64_t>(8 + uint64_t(getU32LE(&bytes[4])), bytes.size());
    bool haveFormat = false, haveData = false;
    uint64_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* c = &bytes[size_t(pos)];
        const uint32_t size = getU32LE(c + 4);
        const uint64_t body = pos + 8;
        if (body + size > end) return fail("chunk runs past the end");
        if (!haveFormat && std::memcmp(c, "fmt ", 4) == 0) {
            if (size < 14) return fail("\"fmt \" chunk shorter than 14 bytes");
            const uint8_t* f = c + 8;
            info.format = uint16_t(getU16LE(f));
            info.channels = uint16_t(getU16LE(f + 2));
            info.sampleRate = getU32LE(f + 4);
            // A 14- or 15-byte chunk ends before this field is complete, so 0 means not given.
            info.bitsPerSample = size >= 16 ? uint16_t(getU16LE(f + 14)) : 0;
            haveFormat = true;
        } else if (!haveData && std::memcmp(c, "data", 4) == 0) {
            info.dataOffset = uint32_t(body);
            info.dataSize = size;
            haveData = true;
        }
        // Either order works, and later chunks go unchecked. On failure, info may already hold one
        // chunk's fields.
        if (haveFormat && haveData) return true;
        // Skips the pad byte: size 5 at pos 12 puts the next chunk at 26.
        pos = body + size + (size & 1);
    }
    return fail("no \"fmt \" and \"data\" chunk");
}

}  // namespace assetc
