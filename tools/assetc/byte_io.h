#pragma once
// Little helpers for writing and reading the little-endian words of RIFF, WAVE and ZIP, and
// for writing built files atomically.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetc {

inline void putU16LE(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void putU32LE(std::vector<uint8_t>& out, uint32_t v) {
    putU16LE(out, v & 0xFFFF);
    putU16LE(out, v >> 16);
}
inline void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}
inline uint32_t getU16LE(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t getU32LE(const uint8_t* p) { return getU16LE(p) | getU16LE(p + 2) << 16; }

// Writes to a temporary file beside `path` and renames it into place, so that a build
// that stops half-way never leaves a truncated asset that looks up to date.
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string* error);
bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

}  // namespace assetc
