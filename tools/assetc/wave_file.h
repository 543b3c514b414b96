#pragma once
// PCM WAVE files: mono, 16-bit, 11025 Hz, one "fmt " and one "data" chunk.
#include <cstdint>
#include <string>
#include <vector>

namespace assetc {

constexpr uint32_t kSampleRate = 11025;

std::vector<uint8_t> encodeWave(const std::vector<int16_t>& samples);

// The clip's format and samples as the game's WAVE parse finds them: "RIFF" / "WAVE", then
// chunks up to the RIFF size (odd sizes padded), the first "fmt " (at least 14 bytes) and
// the first "data". False with a reason for anything else.
struct WaveInfo {
    uint16_t format = 0, channels = 0, bitsPerSample = 0;
    uint32_t sampleRate = 0;
    uint32_t dataOffset = 0, dataSize = 0;
};
bool parseWaveFile(const std::vector<uint8_t>& bytes, WaveInfo& info, std::string* error);

}  // namespace assetc
