#pragma once
// RIFF palette files: "RIFF", size, "PAL ", one "data" chunk of 1028 bytes holding version
// 0x0300, the entry count 256 and 256 entries of red, green, blue, flags (flags 0).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace assetc {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
using Palette = std::array<Rgb, 256>;

std::vector<uint8_t> encodePalette(const Palette& palette);
// Reads back exactly what encodePalette writes; nothing on any other layout.
std::optional<Palette> decodePalette(const uint8_t* data, size_t size);

}  // namespace assetc
