#pragma once
// The stored-only archive the game mounts. Its reader walks the local headers only, so
// every entry is stored (method 0), its compressed size equals its size, no data
// descriptor follows it, and the header carries the real sizes up front.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetc {

struct ZipEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// Entries in the given order, each with the same fixed time stamp, so that the same
// entries always give the same bytes.
std::optional<std::vector<uint8_t>> buildStoredZip(const std::vector<ZipEntry>& entries,
                                                   std::string* error);

// One local file header as the game's archive scan reads it.
struct LocalHeader {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    std::string name;
    uint16_t extraLength = 0;
    size_t dataOffset = 0;
};
// The local headers from the start up to the first other signature; nothing if a header
// or its data runs past the end.
std::optional<std::vector<LocalHeader>> scanLocalHeaders(const std::vector<uint8_t>& zip);

uint32_t crc32(const uint8_t* data, size_t size);

}  // namespace assetc
