/*
 * Converts 256 colours to and from one fixed byte layout. encodePalette appends the fields in file
 * order and decodePalette tests them at matching offsets, so a layout change must be made in both.
 */
#include "riff_palette.h"

#include <cstring>

#include "byte_io.h"

namespace assetc {

namespace {
constexpr uint32_t kDataSize = 4 + 256 * 4;
// 8 + 4 + 8 + 1028 = 1048; the RIFF size field omits its own 8-byte head and holds 1040.
constexpr size_t kFileSize = 8 + 4 + 8 + kDataSize;
}  // namespace

std::vector<uint8_t> encodePalette(const Palette& palette) {
    std::vector<uint8_t> out;
    out.reserve(kFileSize);
    putTag(out, "RIFF");
    putU32LE(out, uint32_t(kFileSize - 8));
    putTag(out, "PAL ");
    putTag(out, "data");
    putU32LE(out, kDataSize);
    putU16LE(out, 0x0300);
    putU16LE(out, 256);
    for (const Rgb& c : palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
        out.push_back(0);
    }
    return out;
}

std::optional<Palette> decodePalette(const uint8_t* data, size_t size) {
    // Checked first, so the fixed offsets below stay inside the data.
    if (size != kFileSize) return std::nullopt;
    if (std::memcmp(data, "RIFF", 4) != 0 || getU32LE(data + 4) != kFileSize - 8 ||
        std::memcmp(data + 8, "PAL ", 4) != 0 || std::memcmp(data + 12, "data", 4) != 0 ||
        getU32LE(data + 16) != kDataSize || getU16LE(data + 20) != 0x0300 ||
        getU16LE(data + 22) != 256)
        return std::nullopt;
    Palette p;
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* e = data + 24 + 4 * i;
        p[i] = {e[0], e[1], e[2]};
    }
    return p;
}

}  // namespace assetc
