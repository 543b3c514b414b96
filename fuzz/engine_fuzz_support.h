#pragma once
// Shared by the data and graphics fuzz targets: builds a stored archive in memory and
// mounts it the way a built-in resource is mounted (read in place, never copied).
#include <cstdint>
#include <string>
#include <vector>

#include "data/data_file.h"

namespace fuzzsupport {

inline void putU16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void putU32(std::vector<uint8_t>& b, uint32_t v) {
    putU16(b, v & 0xFFFF);
    putU16(b, v >> 16);
}

struct Entry {
    std::string name;
    const uint8_t* data;
    size_t size;
};

// Local headers and data only: the scan stops at the first non-header signature anyway.
inline std::vector<uint8_t> storedArchive(const std::vector<Entry>& entries) {
    std::vector<uint8_t> out;
    for (const Entry& e : entries) {
        putU32(out, 0x04034B50);
        putU16(out, 10);
        putU16(out, 0);
        putU16(out, 0);
        putU16(out, 0);
        putU16(out, 0);
        putU32(out, 0);
        putU32(out, uint32_t(e.size));
        putU32(out, uint32_t(e.size));
        putU16(out, uint32_t(e.name.size()));
        putU16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data, e.data + e.size);
    }
    putU32(out, 0x02014B50);
    return out;
}

// Mounts bytes owned by the caller; they must outlive the mount.
inline void mountInPlace(const uint8_t* data, size_t size) {
    resourceArchive.release();
    resourceArchive.data = size ? data : nullptr;
    resourceArchive.size = uint32_t(size);
    resourceArchive.resourceBacked = true;
    resourceArchive.rewind();
}

}  // namespace fuzzsupport
