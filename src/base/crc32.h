#pragma once
// The CRC-32 of ZIP and PNG (polynomial 0xEDB88320, bits reflected): its table, a step
// over bytes from any start, and the usual sum (start and final inversion 0xFFFFFFFF).
#include <array>
#include <cstddef>
#include <cstdint>

namespace zorvik::crc32 {

inline const std::array<uint32_t, 256>& table() {
    static const std::array<uint32_t, 256> t = [] {
        std::array<uint32_t, 256> out{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            out[i] = c;
        }
        return out;
    }();
    return t;
}

inline uint32_t update(uint32_t reg, const uint8_t* data, size_t size) {
    const std::array<uint32_t, 256>& t = table();
    for (size_t i = 0; i < size; ++i) reg = (reg >> 8) ^ t[(reg ^ data[i]) & 0xFF];
    return reg;
}

inline uint32_t sum(const uint8_t* data, size_t size) {
    return update(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

}  // namespace zorvik::crc32
