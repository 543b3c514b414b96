#pragma once
// Reading PCM WAVE clips, and making a sound buffer from a WAVE resource.
#include <cstdint>
#include <span>

#include "platform/audio.h"

namespace zorvik {

struct WaveClip {
    platform::PcmFormat format;
    std::span<const uint8_t> formatBytes;  // the "fmt " chunk's data, in place
    std::span<const uint8_t> samples;      // the "data" chunk's data, in place
};

// Finds the format and the samples of a RIFF WAVE file, in whatever order they come. False
// when the bytes are not such a file; nothing outside `bytes` is ever read.
bool parseWave(std::span<const uint8_t> bytes, WaveClip& out);

// A static buffer holding the samples of a WAVE file; 0 when the bytes are damaged, hold no
// samples, or the buffer cannot be made.
platform::AudioBuffer createSoundBuffer(platform::Audio& audio, std::span<const uint8_t> wave);
// The same for WAVE resource `name`; 0 also when it is missing.
platform::AudioBuffer createSoundBuffer(platform::Audio& audio, uint32_t name);

}  // namespace zorvik
