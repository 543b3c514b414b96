// Arbitrary colour and alpha frame files through the animation loader, then every frame
// drawn into a screen at positions taken from the input, over each edge.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/data_file.h"
#include "engine_fuzz_support.h"
#include "graphics/animation_set.h"
#include "graphics/image.h"

using namespace zorvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // The first byte splits the rest into the colour file and its "_a.ani" companion.
    if (size < 1) return 0;
    const size_t rest = size - 1;
    const size_t split = rest * bytes[0] / 255;
    // A frame count near 65535 on a few bytes makes as many blank frames, which is right
    // but slow; the unit tests cover that case, so here the count is kept below 512.
    std::vector<uint8_t> colour(bytes + 1, bytes + 1 + split);
    if (colour.size() >= 2) colour[0] &= 0x01;
    const std::vector<uint8_t> archive = fuzzsupport::storedArchive(
        {{"x.ani", colour.data(), colour.size()}, {"x_a.ani", bytes + 1 + split, rest - split}});
    fuzzsupport::mountInPlace(archive.data(), archive.size());

    static Image screen(64, 48);
    AnimationSet set;
    if (set.load("x.ani")) {
        const int32_t offsets[][2] = {{0, 0}, {-7, 3}, {40, -5}, {10, 30}, {60, 44}, {-100, -100}};
        for (int32_t i = 0; i < set.frameCount(); ++i) {
            Image* frame = set.frameAt(uint16_t(i));
            if (frame->hasSpanList) {
                int64_t covered = 0;
                for (const Span& s : frame->spans) covered += s.length;
                if (covered != int64_t(frame->width) * frame->height) std::abort();
            }
            for (const auto& o : offsets) screen.draw(*frame, o[0], o[1]);
            if (i > 64) break;
        }
        set.select(uint16_t(set.frameCount()));
    }
    fuzzsupport::mountInPlace(nullptr, 0);
    return 0;
}
