#pragma once
#include <cstdint>

#include "platform/resources.h"

namespace zorvik {

// A whole file in memory with a read cursor, found by name in the mounted archive, in the
// program's RCDATA resources or on disk. Readers never read past the data: at the end a
// byte reads 0 and `endReached` is set.
class DataFile {
public:
    DataFile();
    virtual ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    bool load(platform::ResourceName name);
    void rewind();
    uint8_t readByte();
    uint16_t readU16BE();
    uint16_t readU16LE();
    uint32_t readU32BE();
    uint32_t readU32LE();
    const uint8_t* cursorPointer() const;
    uint32_t remaining() const { return cursor < size ? size - cursor : 0; }
    bool matchString(const char* text);
    uint32_t openRiff();
    uint32_t nextChunk();
    void append(const uint8_t* bytes, uint32_t count);
    void release();

    // Plain fields, as the format parsers use them.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t cursor = 0;
    bool endReached = true;
    bool resourceBacked = false;
    uint32_t riffSize = 0;
    uint32_t riffForm = 0;
    uint32_t chunkId = 0;
    uint32_t chunkSize = 0;
    uint32_t chunkStart = 0;

private:
    bool lookUpInArchive(const char* name);
    uint8_t* owned = nullptr;
};

constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}
constexpr uint32_t kRiffError = fourcc("ERR!");
constexpr uint32_t kRiffEnd = fourcc("EOD!");

// The mounted stored-only ZIP archive; mounted while its size is not 0.
extern DataFile resourceArchive;
bool mountArchive(platform::ResourceName name);
void unmountArchive();

}  // namespace zorvik
