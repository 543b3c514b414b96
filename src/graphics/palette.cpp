// 256 colour words from a RIFF palette file, or a linear ramp; selecting one makes it the
// palette that image loading converts colour indices through.
#include "graphics/palette.h"

#include <string>

#include "data/asset_problems.h"

#include <cstdlib>

#include "data/data_file.h"
#include "graphics/image.h"

namespace zorvik {

Palette::Palette() {
    // Only entries 0–235 are given by the ramp; the rest start opaque black.
    for (uint32_t& e : entries) e = 0xFF000000;
    fillRamp(0, 236, 255, 255, 255, 0, 0, 0);
}

void Palette::fillRamp(int32_t first, int32_t count, uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2,
                       uint8_t g2, uint8_t b2) {
    int64_t n = std::llabs(int64_t(count));
    if (n > 256) n = 256;
    if (n == 0) return;
    const float stepR = float(int(r2) - int(r1)) / float(n);
    const float stepG = float(int(g2) - int(g1)) / float(n);
    const float stepB = float(int(b2) - int(b1)) / float(n);
    for (int64_t o = 0; o < n; ++o) {
        const int64_t at = int64_t(first) + o;
        // Entries outside the table are not written, whatever the caller asked for.
        if (at < 0 || at > 255) continue;
        const uint32_t r = uint32_t(int(r1) + int(float(o) * stepR));
        const uint32_t g = uint32_t(int(g1) + int(float(o) * stepG));
        const uint32_t b = uint32_t(int(b1) + int(float(o) * stepB));
        entries[at] = 0xFF000000 | r << 16 | g << 8 | b;
    }
}

void Palette::load(platform::ResourceName name) {
    DataFile file;
    const std::string what = name.isNumber() ? "palette " + std::to_string(name.number)
                                             : "palette " + std::string(name.text);
    if (!file.load(name)) {
        reportAssetProblem(what, "cannot be loaded; its colours are black");
        return;
    }
    file.openRiff();
    file.nextChunk();
    file.readU32BE();  // version and entry count: 256 entries are always read
    // Missing bytes read as black; the picture then shows wrongly, which the player is told.
    if (file.remaining() < 256 * 4) reportAssetProblem(what, "cut short: some colours are black");
    for (uint32_t& e : entries) e = 0xFF000000 | file.readU32BE() >> 8;
}

void Palette::select() const { screenImage.setPalette(entries); }

}  // namespace zorvik
