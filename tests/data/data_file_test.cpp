// Byte, word, string and RIFF readers of DataFile, and loading from disk.
#include "data/data_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/file_builders.h"

using namespace zorvik;

using namespace testfiles;

namespace {

// Checks DataFile's cursor-based readers on bytes held by the test, then append and loading from
// disk. Most tests attach a byte vector, read through it and set data back to null, because the
// vector owns the bytes. Reads move one shared cursor and rewind returns it to 0. Running out of
// data never moves the cursor past the end: byte and word reads give zeros and set endReached, a
// string match fails in place, and a chunk walk returns the end code.
TEST(DataFileReaders, ConstructedEmpty) {
    DataFile f;
    EXPECT_EQ(f.data, nullptr);
    EXPECT_EQ(f.size, 0u);
    EXPECT_TRUE(f.endReached);
    EXPECT_FALSE(f.resourceBacked);
    EXPECT_EQ(f.cursorPointer(), nullptr);
    EXPECT_EQ(f.readByte(), 0);
    EXPECT_EQ(f.cursor, 0u);
}

TEST(DataFileReaders, ByteAtEndSetsFlagAndKeepsCursor) {
    Bytes b{0x7F};
    DataFile f;
    attach(f, b);
    EXPECT_FALSE(f.endReached);
    EXPECT_EQ(f.readByte(), 0x7F);
    // Reading the last byte does not set the flag; only a read that finds nothing does. As that
    // read returns 0, the flag is what tells it from a real zero byte.
    EXPECT_FALSE(f.endReached);
    EXPECT_EQ(f.readByte(), 0);
    EXPECT_TRUE(f.endReached);
    EXPECT_EQ(f.cursor, 1u);
    f.rewind();
    EXPECT_FALSE(f.endReached);
    EXPECT_EQ(f.cursor, 0u);
    f.data = nullptr;
}

// One input with the value each of the four readers must give for it, every read starting at byte
// 0.
struct WordCase {
    const char* name;
    Bytes bytes;
    uint32_t u16be, u16le, u32be, u32le;
    bool endAfter32;  // a 32-bit read ran out of data
};

class WordReaders : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordReaders, ReadInBothOrders) {
    const WordCase& c = GetParam();
    DataFile f;
    attach(f, c.bytes);
    EXPECT_EQ(f.readU16BE(), c.u16be);
    // Each reader starts afresh: rewind puts the cursor back to 0 and clears endReached, so the
    // flag checked below belongs to the big-endian 32-bit read alone.
    f.rewind();
    EXPECT_EQ(f.readU16LE(), c.u16le);
    f.rewind();
    EXPECT_EQ(f.readU32BE(), c.u32be);
    EXPECT_EQ(f.endReached, c.endAfter32);
    EXPECT_LE(f.cursor, f.size);
    f.rewind();
    // The missing bytes are the last in the data, so they land at opposite ends: 12 34 56 gives
    // 0x12345600 big-endian but 0x00563412 little-endian.
    EXPECT_EQ(f.readU32LE(), c.u32le);
    EXPECT_LE(f.cursor, f.size);
    f.data = nullptr;
}

// Words cut short read the missing bytes as 0 and never step past the data.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordReaders,
    ::testing::Values(
        WordCase{"full", {0x12, 0x34, 0x56, 0x78}, 0x1234, 0x3412, 0x12345678, 0x78563412, false},
        WordCase{"riffTag", {'R', 'I', 'F', 'F'}, 0x5249, 0x4952, 0x52494646, 0x46464952, false},
        WordCase{"threeBytes", {0x12, 0x34, 0x56}, 0x1234, 0x3412, 0x12345600, 0x00563412, true},
        WordCase{"oneByte", {0xAB}, 0xAB00, 0x00AB, 0xAB000000, 0x000000AB, true},
        WordCase{"empty", {}, 0, 0, 0, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DataFileReaders, MatchString) {
    // Layout: seven characters and their zero at 0 to 7, the byte 0x42 at 8, and "abc" at 9 to 11,
    // where the data ends.
    Bytes b;
    putText(b, "kqv/rle");
    b.push_back(0);
    b.push_back(0x42);
    putText(b, "abc");  // no terminator before the end
    DataFile f;
    attach(f, b);

    EXPECT_FALSE(f.matchString("kqv/rlf"));
    EXPECT_EQ(f.cursor, 0u);
    EXPECT_FALSE(f.matchString("kqv/rl"));  // a prefix is not the whole text
    EXPECT_EQ(f.cursor, 0u);
    EXPECT_FALSE(f.matchString("KQV/RLE"));  // case matters
    EXPECT_TRUE(f.matchString("kqv/rle"));
    // A match also consumes the terminating zero, 7 + 1 bytes, so the next read gets the 0x42. A
    // mismatch leaves the cursor alone, so several texts can be tried in turn.
    EXPECT_EQ(f.cursor, 8u);
    EXPECT_EQ(f.readByte(), 0x42);

    const uint32_t at = f.cursor;
    EXPECT_FALSE(f.matchString("abc"));  // its zero would lie past the data
    EXPECT_FALSE(f.matchString("abcdefgh"));
    EXPECT_EQ(f.cursor, at);
    // Unlike the byte and word readers, a failed match does not set the flag, even when the text
    // would run past the end.
    EXPECT_FALSE(f.endReached);
    f.data = nullptr;
}

TEST(DataFileRiff, WalksChunksOfOddSizeWithoutPadding) {
    Bytes riff = buildRiff(fourcc("PAL "), {{fourcc("data"), {1, 2, 3}}, {fourcc("offs"), {9}}});
    DataFile f;
    attach(f, riff);
    EXPECT_EQ(f.openRiff(), fourcc("PAL "));
    // The form takes 4 bytes and each chunk 8 plus its data: 8 + 3 = 11 and 8 + 1 = 9.
    EXPECT_EQ(f.riffSize, 4u + 11 + 9);
    // The tag, size and form take 12 bytes. Each chunkStart then points at the data, 8 bytes past
    // the chunk's own start: 12 + 8 = 20, and 20 + 3 + 8 = 31.
    EXPECT_EQ(f.chunkStart, 12u);
    EXPECT_EQ(f.nextChunk(), fourcc("data"));
    EXPECT_EQ(f.chunkSize, 3u);
    EXPECT_EQ(f.chunkStart, 20u);
    EXPECT_EQ(f.nextChunk(), fourcc("offs"));
    EXPECT_EQ(f.chunkStart, 31u);  // directly after the three data bytes
    EXPECT_EQ(f.readByte(), 9);
    EXPECT_EQ(f.nextChunk(), kRiffEnd);
    // Asking again after the end gives the end code again, so an extra call does no harm.
    EXPECT_EQ(f.nextChunk(), kRiffEnd);
    f.data = nullptr;
}

TEST(DataFileRiff, NotRiffReportsErrorButKeepsFields) {
    Bytes riff = buildRiff(fourcc("WAVE"), {}, fourcc("RIFX"));
    DataFile f;
    attach(f, riff);
    EXPECT_EQ(f.openRiff(), kRiffError);
    // The size and form are filled in even though the tag is wrong, so set fields do not mean
    // success; only the return value does.
    EXPECT_EQ(f.riffSize, 4u);
    EXPECT_EQ(f.riffForm, fourcc("WAVE"));
    // fourcc puts the first character in the highest byte: 'E' is 0x45.
    EXPECT_EQ(fourcc("ERR!"), 0x45525221u);
    EXPECT_EQ(fourcc("EOD!"), 0x454F4421u);
    f.data = nullptr;
}

TEST(DataFileRiff, HugeChunkSizeEndsTheWalk) {
    Bytes riff = buildRiff(fourcc("PAL "), {{fourcc("data"), {1, 2}}});
    // Bytes 16 to 19 follow the 12-byte header and the chunk's tag. In 32 bits, 20 + 0xFFFFFFFF
    // wraps to 19, a step backwards, so the walk must limit the size and not simply add it.
    riff[16] = riff[17] = riff[18] = riff[19] = 0xFF;  // chunk size 0xFFFFFFFF
    DataFile f;
    attach(f, riff);
    f.openRiff();
    EXPECT_EQ(f.nextChunk(), fourcc("data"));
    EXPECT_EQ(f.nextChunk(), kRiffEnd);
    EXPECT_LE(f.cursor, f.size);
    f.data = nullptr;
}

TEST(DataFileAppend, CopiesIntoAnEmptiedFileAndIgnoresResourceBacked) {
    const uint8_t bytes[] = {5, 6, 7};
    DataFile f;
    f.append(bytes, 3);
    EXPECT_FALSE(f.resourceBacked);
    ASSERT_EQ(f.size, 3u);
    // The cursor ends up behind the appended bytes, so a reader must rewind first.
    EXPECT_EQ(f.cursor, 3u);
    EXPECT_NE(f.data, bytes);
    f.rewind();
    EXPECT_EQ(f.readU16BE(), 0x0506);

    Bytes backing{1, 2};
    DataFile r;
    attach(r, backing);
    // Attached bytes are not the file's own, so append leaves both the size and the pointer as
    // they were.
    r.append(bytes, 3);
    EXPECT_EQ(r.size, 2u);
    EXPECT_EQ(r.data, backing.data());
    r.release();
    EXPECT_EQ(r.data, nullptr);
    EXPECT_FALSE(r.resourceBacked);
}

TEST(DataFileLoad, DiskFiles) {
    TempDir dir;
    const std::string full = dir.file("level.bin", Bytes{1, 2, 3, 4});
    const std::string empty = dir.file("empty.bin", Bytes{});

    DataFile f;
    ASSERT_TRUE(f.load(full.c_str()));
    EXPECT_EQ(f.size, 4u);
    EXPECT_FALSE(f.resourceBacked);
    EXPECT_FALSE(f.endReached);
    // Moves the cursor to 4, which lets the last check show that loading again resets it.
    EXPECT_EQ(f.readU32BE(), 0x01020304u);

    DataFile g;
    // An empty file counts as a failed load, so a successful load from disk has at least one byte.
    EXPECT_FALSE(g.load(empty.c_str()));
    EXPECT_FALSE(g.load(dir.path("missing.bin").c_str()));
    EXPECT_FALSE(g.load(dir.path("").c_str()));  // a folder is not a file

    // A new load replaces the contents and starts at 0.
    ASSERT_TRUE(f.load(full.c_str()));
    EXPECT_EQ(f.cursor, 0u);
}

}  // namespace
