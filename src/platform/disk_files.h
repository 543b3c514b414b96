#pragma once
// Whole files from the disk, read with the C runtime, for the layers above the platform.
#include <cstdint>
#include <memory>
#include <string>

namespace zorvik {

namespace platform {

// The whole of a regular file of 1 to `maxBytes` bytes, its size in `size`; null when it is
// missing, empty, not a regular file, larger, or cannot be read to its end and closed. A
// file over a `maxBytes` below 2^32-1 is not read at all (a caller that takes a size limit
// from the file's format must not hold gigabytes first), and `size` is then maxBytes + 1.
std::unique_ptr<uint8_t[]> readWholeFile(const std::string& path, uint32_t& size,
                                         uint32_t maxBytes = UINT32_MAX);

}  // namespace platform

}  // namespace zorvik
