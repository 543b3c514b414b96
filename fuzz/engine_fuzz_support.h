#pragma once
// Shared by the data and graphics fuzz targets: builds a stored archive in memory and
// mounts it the way a built-in resource is mounted (read in place, never copied).
#include <cstdint>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "support/file_builders.h"

namespace zorvik {

namespace fuzzsupport {

struct Entry {
    std::string name;
    const uint8_t* data;
    size_t size;
};

inline std::vector<uint8_t> storedArchive(const std::vector<Entry>& entries) {
    std::vector<testfiles::ZipEntry> zip;
    for (const Entry& e : entries)
        zip.emplace_back(e.name, testfiles::Bytes(e.data, e.data + e.size));
    return testfiles::buildZip(zip);
}

// Mounts bytes owned by the caller; they must outlive the mount.
inline void mountInPlace(const uint8_t* data, size_t size) {
    testfiles::attach(resourceArchive, data, size);
}

}  // namespace fuzzsupport

}  // namespace zorvik
