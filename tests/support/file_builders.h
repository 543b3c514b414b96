#pragma once
// Builds the bytes of small test files, for the tests and the fuzz targets: words in either
// byte order, ZIP archives laid out as the archiver writes them (local headers, central
// directory, end record), RIFF files, and files in a temp folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/data_file.h"

namespace zorvik {

namespace testfiles {

using Bytes = std::vector<uint8_t>;

inline void putU16LE(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void putU32LE(Bytes& b, uint32_t v) {
    putU16LE(b, v & 0xFFFF);
    putU16LE(b, v >> 16);
}
inline void putU16BE(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void putU32BE(Bytes& b, uint32_t v) {
    putU16BE(b, v >> 16);
    putU16BE(b, v & 0xFFFF);
}
inline void putText(Bytes& b, const std::string& s) {
    for (char c : s) b.push_back(uint8_t(c));
}
inline void putBytes(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct ZipEntry {
    ZipEntry(std::string n, Bytes d, uint16_t m = 0, uint32_t compressed = ~0u, Bytes x = {})
        : name(std::move(n)),
          data(std::move(d)),
          method(m),
          compressedSize(compressed),
          extra(std::move(x)) {}
    std::string name;
    Bytes data;
    uint16_t method;          // 0 stored, 8 deflated
    uint32_t compressedSize;  // ~0: same as the data size
    Bytes extra;
};

inline uint32_t crc32(const Bytes& data) {
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

inline Bytes buildZip(const std::vector<ZipEntry>& entries) {
    Bytes out, central;
    for (const ZipEntry& e : entries) {
        const uint32_t offset = uint32_t(out.size());
        const uint32_t compressed =
            e.compressedSize == ~0u ? uint32_t(e.data.size()) : e.compressedSize;
        auto header = [&](Bytes& b, bool centralRecord) {
            putU32LE(b, centralRecord ? 0x02014B50 : 0x04034B50);
            if (centralRecord) putU16LE(b, 20);  // version made by
            putU16LE(b, 20);                     // version needed
            putU16LE(b, 0);                      // flags
            putU16LE(b, e.method);
            putU16LE(b, 0x6000);  // time
            putU16LE(b, 0x5A21);  // date
            putU32LE(b, crc32(e.data));
            putU32LE(b, compressed);
            putU32LE(b, uint32_t(e.data.size()));
            putU16LE(b, uint32_t(e.name.size()));
            putU16LE(b, uint32_t(e.extra.size()));
            if (centralRecord) {
                putU16LE(b, 0);  // comment
                putU16LE(b, 0);  // disk
                putU16LE(b, 0);  // internal attributes
                putU32LE(b, 0);  // external attributes
                putU32LE(b, offset);
            }
            putText(b, e.name);
            putBytes(b, e.extra);
        };
        header(out, false);
        out.insert(out.end(), e.data.begin(),
                   e.data.begin() + std::min<size_t>(compressed, e.data.size()));
        for (size_t i = e.data.size(); i < compressed; ++i) out.push_back(0);
        header(central, true);
    }
    const uint32_t centralOffset = uint32_t(out.size());
    putBytes(out, central);
    putU32LE(out, 0x06054B50);
    putU16LE(out, 0);
    putU16LE(out, 0);
    putU16LE(out, uint32_t(entries.size()));
    putU16LE(out, uint32_t(entries.size()));
    putU32LE(out, uint32_t(central.size()));
    putU32LE(out, centralOffset);
    putU16LE(out, 0);
    return out;
}

// A RIFF file: header and chunks, each chunk exactly its size (no padding).
inline Bytes buildRiff(uint32_t form, const std::vector<std::pair<uint32_t, Bytes>>& chunks,
                       uint32_t tag = 0x52494646) {
    Bytes out;
    putU32BE(out, tag);
    uint32_t size = 4;
    for (auto& c : chunks) size += 8 + uint32_t(c.second.size());
    putU32LE(out, size);
    putU32BE(out, form);
    for (auto& c : chunks) {
        putU32BE(out, c.first);
        putU32LE(out, uint32_t(c.second.size()));
        putBytes(out, c.second);
    }
    return out;
}

// A fresh folder under the temp dir, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorvik-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name, const Bytes& bytes) const {
        std::string full = path_ + "/" + name;
        if (FILE* f = std::fopen(full.c_str(), "wb")) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return full;
    }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points a DataFile at bytes owned by the caller (which must outlive it), as a
// resource-backed file is: read in place, never copied or freed.
inline void attach(DataFile& f, const uint8_t* data, size_t size) {
    f.release();
    f.data = size ? data : nullptr;
    f.size = uint32_t(size);
    f.resourceBacked = true;
    f.rewind();
}
inline void attach(DataFile& f, const Bytes& bytes) { attach(f, bytes.data(), bytes.size()); }

}  // namespace testfiles

}  // namespace zorvik
