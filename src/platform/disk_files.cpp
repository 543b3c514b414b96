// Whole-file reads over the C runtime and the standard library's file system.
#include "platform/disk_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zorvik {

namespace platform {

std::unique_ptr<uint8_t[]> readWholeFile(const std::string& path, uint32_t& size,
                                         uint32_t maxBytes) {
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    const uintmax_t length = std::filesystem::file_size(file, error);
    if (error || length == 0 || length > UINT32_MAX) return nullptr;
    if (length > maxBytes) {
        size = maxBytes + 1;
        return nullptr;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(length)]);  // no need to clear it
    const bool whole = std::fread(bytes.get(), 1, size_t(length), f) == size_t(length);
    // A failed close fails the read as well: the bytes cannot be trusted.
    if (std::fclose(f) != 0 || !whole) return nullptr;
    size = uint32_t(length);
    return bytes;
}

}  // namespace platform

}  // namespace zorvik
