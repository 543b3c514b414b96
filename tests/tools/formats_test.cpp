// The palette, WAVE and archive files byte for byte as the game reads them.
#include <gtest/gtest.h>

#include <cstring>

#include "byte_io.h"
#include "riff_palette.h"
#include "stored_zip.h"
#include "wave_file.h"

namespace {

// Encodes small inputs as palette, WAVE and stored ZIP files and checks the bytes at fixed
// offsets, then reads the files back with the matching decoder, parser or scanner. Sizes and
// offsets are written as literal numbers, so an encoder and a decoder that change together still
// fail here. Damaged or shortened files have to be refused. The ZIP test compares stored checksums
// with crc32, which has its own test against a known value.
TEST(PaletteFile, HasTheLayoutTheLoaderReads) {
    assetc::Palette p{};
    // The three channels differ, so swapped channels show up. The third wraps at 256: entry 200
    // gives 1400 - 5 * 256 = 120.
    for (int i = 0; i < 256; ++i) p[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    const std::vector<uint8_t> bytes = assetc::encodePalette(p);
    // 24 bytes of header and 256 entries of 4 bytes.
    ASSERT_EQ(bytes.size(), 1048u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // A RIFF size leaves out its own tag and size field: 1048 - 8 = 1040.
    EXPECT_EQ(assetc::getU32LE(&bytes[4]), 1040u);
    EXPECT_EQ(std::memcmp(&bytes[8], "PAL data", 8), 0);
    // The data chunk holds the version, the entry count and the entries: 2 + 2 + 1024 bytes.
    EXPECT_EQ(assetc::getU32LE(&bytes[16]), 1028u);
    EXPECT_EQ(assetc::getU16LE(&bytes[20]), 0x0300u);
    EXPECT_EQ(assetc::getU16LE(&bytes[22]), 256u);
    // Entry 200 at 24 + 4 * 200: red, green, blue, flags 0.
    EXPECT_EQ(bytes[824], 200);
    EXPECT_EQ(bytes[825], 55);
    EXPECT_EQ(bytes[826], uint8_t(200 * 7));
    EXPECT_EQ(bytes[827], 0);
    const auto back = assetc::decodePalette(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    EXPECT_FALSE(assetc::decodePalette(bytes.data(), bytes.size() - 1));
}

TEST(WaveFile, IsMonoSixteenBitPcmAtTheGameRate) {
    const std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32767};
    const std::vector<uint8_t> bytes = assetc::encodeWave(samples);
    assetc::WaveInfo info;
    std::string error;
    ASSERT_TRUE(assetc::parseWaveFile(bytes, info, &error)) << error;
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sampleRate, 11025u);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.dataSize, samples.size() * 2);
    // Sample 3 starts 3 * 2 = 6 bytes into the data.
    EXPECT_EQ(int16_t(assetc::getU16LE(&bytes[info.dataOffset + 6])), 32767);
    EXPECT_EQ(assetc::getU32LE(&bytes[4]), bytes.size() - 8);
}

TEST(WaveFile, ParseFollowsTheChunkRules) {
    using assetc::putTag;
    using assetc::putU16LE;
    using assetc::putU32LE;
    // Assembles a WAVE file from chunks in the given order, so a case can reorder, omit or shorten
    // them. The RIFF size counts the WAVE tag and the padded body, hence the 4.
    auto file = [](const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
        std::vector<uint8_t> body;
        for (const auto& [id, data] : chunks) {
            body.insert(body.end(), id.begin(), id.end());
            putU32LE(body, uint32_t(data.size()));
            body.insert(body.end(), data.begin(), data.end());
            // Chunks start at even offsets. The pad byte is not counted in the chunk's own size: 3
            // bytes of data are stored as size 3 and take up 4.
            if (data.size() & 1) body.push_back(0);
        }
        std::vector<uint8_t> out;
        putTag(out, "RIFF");
        putU32LE(out, uint32_t(4 + body.size()));
        putTag(out, "WAVE");
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    // Little-endian fields: format 1, 1 channel, 0x2B11 = 11025 samples and 0x5622 = 22050 bytes
    // per second, 2 bytes per frame, 16 bits.
    const std::vector<uint8_t> fmt16 = {1,    0,    1, 0, 0x11, 0x2B, 0,  0,
                                        0x22, 0x56, 0, 0, 2,    0,    16, 0};
    // With its pad byte this chunk fills 14 bytes, so the parser has to judge it by the stored
    // size of 13.
    const std::vector<uint8_t> fmt13(fmt16.begin(), fmt16.begin() + 13);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    const Case cases[] = {
        {"data before fmt", file({{"data", {1, 2}}, {"fmt ", fmt16}}), true},
        {"odd chunk padded", file({{"LIST", {9, 9, 9}}, {"fmt ", fmt16}, {"data", {1, 2}}}), true},
        {"fmt shorter than 14", file({{"fmt ", fmt13}, {"data", {1, 2}}}), false},
        {"no data", file({{"fmt ", fmt16}}), false},
        {"not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, false},
    };
    for (const Case& c : cases) {
        assetc::WaveInfo info;
        // The error pointer is null here, so a refused file must not write a message through it.
        EXPECT_EQ(assetc::parseWaveFile(c.bytes, info, nullptr), c.ok) << c.what;
    }
}

TEST(StoredZip, EveryLocalHeaderIsStoredWithItsSizesUpFront) {
    std::vector<assetc::ZipEntry> entries = {
        {"gamepal.pal", std::vector<uint8_t>(1048, 7)},
        {"intro.ani", {1, 2, 3}},
        {"empty.ani", {}},
        {"bartender_a.ani", std::vector<uint8_t>(70000, 0)},  // would deflate very well
    };
    std::string error;
    const auto zip = assetc::buildStoredZip(entries, &error);
    ASSERT_TRUE(zip) << error;
    const auto headers = assetc::scanLocalHeaders(*zip);
    ASSERT_TRUE(headers);
    ASSERT_EQ(headers->size(), entries.size());
    size_t end = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const assetc::LocalHeader& h = (*headers)[i];
        SCOPED_TRACE(h.name);
        EXPECT_EQ(h.name, entries[i].name);
        EXPECT_EQ(h.method, 0);
        // Flag bit 3 would mean that the sizes and checksum follow the data, and a reader going
        // from header to header could not skip the entry.
        EXPECT_EQ(h.flags & 0x0008, 0) << "no data descriptor";
        EXPECT_EQ(h.compressedSize, entries[i].data.size());
        EXPECT_EQ(h.size, entries[i].data.size());
        EXPECT_EQ(h.crc, assetc::crc32(entries[i].data.data(), entries[i].data.size()));
        EXPECT_TRUE(std::equal(entries[i].data.begin(), entries[i].data.end(),
                               zip->begin() + long(h.dataOffset)));
        // After the loop this is the end of the last entry's data.
        end = h.dataOffset + h.size;
    }
    // The scan stops at the central directory right after the last entry.
    ASSERT_LE(end + 4, zip->size());
    EXPECT_EQ(assetc::getU32LE(&(*zip)[end]), 0x02014B50u);
    // The same entries give the same bytes.
    EXPECT_EQ(assetc::buildStoredZip(entries, &error), zip);
}

TEST(StoredZip, ScanRejectsAHeaderThatRunsPastTheEnd) {
    std::string error;
    const auto zip = assetc::buildStoredZip({{"a.pal", std::vector<uint8_t>(100, 1)}}, &error);
    ASSERT_TRUE(zip);
    // The fixed part of a local header takes 30 bytes and the name 5, so at most 25 of the 100
    // data bytes remain.
    const std::vector<uint8_t> cut(zip->begin(), zip->begin() + 60);
    EXPECT_FALSE(assetc::scanLocalHeaders(cut));
}

TEST(Crc32, MatchesTheStandardCheckValue) {
    // The length 9 leaves out the terminating zero, which would change the checksum.
    const char* text = "123456789";
    EXPECT_EQ(assetc::crc32(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
}

}  // namespace
