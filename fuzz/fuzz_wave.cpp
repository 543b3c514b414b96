// parseWave on arbitrary bytes: it must answer without reading outside them, and what it
// finds must lie inside them.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sound/wave.h"

using namespace zorvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    WaveClip clip;
    if (parseWave(bytes, clip)) {
        auto inside = [&](std::span<const uint8_t> s) {
            return s.empty() || (s.data() >= data && s.data() + s.size() <= data + size);
        };
        if (!inside(clip.samples) || !inside(clip.formatBytes) || clip.formatBytes.size() < 14)
            std::abort();
        volatile uint8_t sum = 0;
        for (uint8_t b : clip.samples) sum = uint8_t(sum + b);
    }
    return 0;
}
