// Whole files in memory with a bounded read cursor, and the stored-only ZIP archive that
// serves loads by name while it is mounted.
#include "data/data_file.h"

#include "data/asset_problems.h"
#include "platform/disk_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace zorvik {

DataFile resourceArchive;

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;  // the entries end here
constexpr uint32_t kEndSignature = 0x06054B50;            // or here, with no directory
// Bytes of a local file header after its signature, up to the file name.
constexpr uint32_t kLocalHeaderRest = 26;
constexpr uint32_t kMaxEntryName = 255;

}  // namespace

DataFile::DataFile() = default;

DataFile::~DataFile() { release(); }

void DataFile::release() {
    delete[] owned;
    owned = nullptr;
    data = nullptr;
    size = 0;
    resourceBacked = false;
}

bool DataFile::load(platform::ResourceName name) {
    // The archive itself always comes from a resource or a disk file.
    if (resourceArchive.size != 0 && this != &resourceArchive) {
        // While mounted the archive is the only source, and it is searched by text names.
        if (name.isNumber()) return false;
        return lookUpInArchive(std::string(name.text).c_str());
    }

    // A text name may as well be a disk file, so only a missing number is worth a report.
    platform::Resource res = name.isNumber() ? platform::findResource("RCDATA", name)
                                             : platform::probeResource("RCDATA", name);
    if (res.found) {
        if (res.bytes.data() == nullptr) return false;
        release();
        data = res.bytes.data();
        size = uint32_t(res.bytes.size());
        resourceBacked = true;
        rewind();
        return true;
    }

    if (name.isNumber()) return false;
    uint32_t fileSize = 0;
    uint8_t* bytes = platform::readWholeFile(std::string(name.text), fileSize).release();
    if (!bytes) return false;
    release();
    owned = bytes;
    data = bytes;
    size = fileSize;
    resourceBacked = false;
    rewind();
    return true;
}

void DataFile::rewind() {
    cursor = 0;
    endReached = size == 0;
}

uint8_t DataFile::readByte() {
    if (cursor < size) return data[cursor++];
    endReached = true;
    return 0;
}

uint16_t DataFile::readU16BE() {
    uint16_t hi = readByte();
    return uint16_t(hi << 8 | readByte());
}

uint16_t DataFile::readU16LE() {
    uint16_t lo = readByte();
    return uint16_t(lo | readByte() << 8);
}

uint32_t DataFile::readU32BE() {
    uint32_t hi = readU16BE();
    return hi << 16 | readU16BE();
}

uint32_t DataFile::readU32LE() {
    uint32_t lo = readU16LE();
    return lo | uint32_t(readU16LE()) << 16;
}

const uint8_t* DataFile::cursorPointer() const {
    if (!data) return nullptr;
    return data + (cursor < size ? cursor : size);
}

bool DataFile::matchString(const char* text) {
    if (!text) return false;
    const size_t length = std::strlen(text);
    // The text and its terminating zero must both lie inside the data.
    if (remaining() < length + 1) return false;
    const uint8_t* at = data + cursor;
    if (std::memcmp(at, text, length) != 0 || at[length] != 0) return false;
    cursor += uint32_t(length + 1);
    return true;
}

uint32_t DataFile::openRiff() {
    uint32_t tag = readU32BE();
    riffSize = readU32LE();
    riffForm = readU32BE();
    chunkSize = 0;
    chunkStart = cursor;
    return tag == fourcc("RIFF") ? riffForm : kRiffError;
}

uint32_t DataFile::nextChunk() {
    // A chunk size beyond the data parks the cursor at the end, so the reads below end
    // the walk instead of wrapping around.
    uint64_t next = uint64_t(chunkStart) + chunkSize;
    cursor = next < size ? uint32_t(next) : size;
    chunkId = readU32BE();
    chunkSize = readU32LE();
    chunkStart = cursor;
    return endReached ? kRiffEnd : chunkId;
}

void DataFile::append(const uint8_t* bytes, uint32_t count) {
    if (resourceBacked || count == 0 || !bytes) return;
    if (uint64_t(size) + count > UINT32_MAX) return;
    const uint32_t at = cursor < size ? cursor : size;
    uint8_t* grown = new uint8_t[size + count];
    if (data) {
        std::memcpy(grown, data, at);
        std::memcpy(grown + at + count, data + at, size - at);
    }
    std::memcpy(grown + at, bytes, count);
    delete[] owned;
    owned = grown;
    data = grown;
    size += count;
    cursor = at + count;
}

bool DataFile::lookUpInArchive(const char* name) {
    DataFile& zip = resourceArchive;
    const size_t nameLength = std::strlen(name);
    // The scan ends at the first damage, so every entry from there on is lost: said once
    // for that place, whichever name was being looked for.
    auto lostFrom = [&](uint32_t at, const char* why) {
        reportAssetProblem("resource archive at byte " + std::to_string(at),
                           std::string(why) + "; the entries from there on cannot be read");
        return false;
    };
    zip.rewind();
    if (zip.remaining() < 4 || zip.readU32LE() != kLocalHeaderSignature)
        return lostFrom(0, "no entry header");
    for (;;) {
        const uint32_t header = zip.cursor - 4;
        if (zip.remaining() < kLocalHeaderRest) return lostFrom(header, "cut short");
        zip.readU16LE();  // version needed
        zip.readU16LE();  // flags
        const uint16_t method = zip.readU16LE();
        zip.readU16LE();  // time
        zip.readU16LE();  // date
        zip.readU32LE();  // CRC-32, not verified
        const uint32_t compressed = zip.readU32LE();
        const uint32_t uncompressed = zip.readU32LE();
        const uint16_t entryNameLength = zip.readU16LE();
        const uint16_t extraLength = zip.readU16LE();
        if (zip.remaining() < uint32_t(entryNameLength) + extraLength)
            return lostFrom(header, "cut short");

        // Names over the limit are skipped rather than copied: they never match.
        const uint8_t* entryName = zip.cursorPointer();
        const bool match = entryNameLength <= kMaxEntryName && entryNameLength == nameLength &&
                           std::memcmp(entryName, name, nameLength) == 0;

        // Anything but a stored entry ends the scan, whichever entry was wanted.
        if (method != 0 || compressed != uncompressed) {
            std::string entry(reinterpret_cast<const char*>(entryName),
                              std::min<size_t>(entryNameLength, kMaxEntryName));
            for (char& c : entry)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
            reportAssetProblem("archive entry \"" + entry + "\" at byte " + std::to_string(header),
                               method != 0 ? "compressed, not stored; it and the entries after "
                                             "it cannot be read"
                                           : "its two sizes disagree; it and the entries after "
                                             "it cannot be read");
            return false;
        }
        zip.cursor += uint32_t(entryNameLength) + extraLength;

        if (zip.remaining() < compressed) return lostFrom(header, "cut short");
        if (match) {
            release();
            append(zip.cursorPointer(), uncompressed);
            rewind();
            return true;
        }
        zip.cursor += compressed;
        if (zip.remaining() < 4) return lostFrom(zip.cursor, "cut short");
        const uint32_t next = zip.readU32LE();
        // Not there: some names are only asked for in case they exist.
        if (next == kCentralHeaderSignature || next == kEndSignature) return false;
        if (next != kLocalHeaderSignature)
            return lostFrom(zip.cursor - 4, "a damaged entry header");
    }
}

bool mountArchive(platform::ResourceName name) {
    resourceArchive.release();
    return resourceArchive.load(name);
}

void unmountArchive() { resourceArchive.release(); }

}  // namespace zorvik
