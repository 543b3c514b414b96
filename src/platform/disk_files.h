#pragma once
// Whole files from the disk, read with the C runtime, for the layers above the platform.
#include <cstdint>
#include <memory>
#include <string>

namespace zorvik {

namespace platform {

// The whole of a regular file of 1 to 2^32-1 bytes, its size in `size`; null when it is
// missing, empty, not a regular file, larger, or cannot be read to its end and closed.
std::unique_ptr<uint8_t[]> readWholeFile(const std::string& path, uint32_t& size);

}  // namespace platform

}  // namespace zorvik
