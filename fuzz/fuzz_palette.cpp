// Arbitrary bytes loaded as a RIFF palette file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine_fuzz_support.h"
#include "graphics/palette.h"

using namespace zorvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::vector<uint8_t> archive = fuzzsupport::storedArchive({{"gamepal.pal", bytes, size}});
    fuzzsupport::mountInPlace(archive.data(), archive.size());
    Palette p;
    p.load("gamepal.pal");
    // Every entry this loader makes is opaque.
    for (uint32_t e : p.entries)
        if (e >> 24 != 0xFF) std::abort();
    p.select();
    fuzzsupport::mountInPlace(nullptr, 0);
    return 0;
}
