// parseWave over well-formed and damaged files.
#include <gtest/gtest.h>

#include "sound/wave.h"
#include "wave_builder.h"

using namespace zorvik;

using wavetest::WaveBuilder;

namespace {

// One file and what parseWave must make of it. Failing rows leave the last two fields at 0, where
// they are not compared.
struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    size_t samples = 0;  // expected sample bytes when ok
    uint16_t bits = 0;   // expected bits per sample when ok
};

std::vector<uint8_t> samples(size_t n) { return std::vector<uint8_t>(n, 0x80); }

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"format then data", WaveBuilder().fmt(1, 11025, 8).data(samples(10)).bytes(), true,
                 10, 8});
    // Chunk order is free: here the samples come before the format that describes them.
    c.push_back({"data before format", WaveBuilder().data(samples(6)).fmt(1, 8000, 16).bytes(),
                 true, 6, 16});
    c.push_back({"odd chunk padded",
                 WaveBuilder().chunk("LIST", samples(3)).fmt(1, 8000, 8).data(samples(5)).bytes(),
                 true, 5, 8});
    // Without its pad byte the next chunk header is read one byte early: not a WAVE any more.
    c.push_back(
        {"odd chunk not padded",
         WaveBuilder().chunk("LIST", samples(3), false).fmt(1, 8000, 8).data(samples(4)).bytes(),
         false});
    c.push_back({"odd data then format", WaveBuilder().data(samples(7)).fmt(1, 8000, 8).bytes(),
                 true, 7, 8});
    // The cut drops the bits-per-sample field, yet 16 is expected: a blockAlign of 4 over 2
    // channels gives 2 bytes, or 16 bits, a sample.
    c.push_back({"short format record of 14 bytes",
                 WaveBuilder().fmt(2, 8000, 16, 14).data(samples(8)).bytes(), true, 8, 16});
    c.push_back({"format of 13 bytes fails at once",
                 WaveBuilder().fmt(1, 8000, 8, 13).data(samples(8)).bytes(), false});
    // A short format record fails the file only when no good one came first; compare the 13-byte
    // row above.
    c.push_back({"a second short format is skipped",
                 WaveBuilder().fmt(1, 8000, 8).chunk("fmt ", samples(2)).data(samples(4)).bytes(),
                 true, 4, 8});
    c.push_back({"only the first data counts",
                 WaveBuilder().data(samples(2)).data(samples(9)).fmt(1, 8000, 8).bytes(), true, 2,
                 8});
    c.push_back({"empty data chunk", WaveBuilder().fmt(1, 8000, 8).data({}).bytes(), true, 0, 8});
    c.push_back(
        {"no data", WaveBuilder().fmt(1, 8000, 8).chunk("LIST", samples(4)).bytes(), false});
    c.push_back({"no format", WaveBuilder().data(samples(4)).bytes(), false});
    c.push_back({"not RIFF", WaveBuilder().fmt(1, 8000, 8).data(samples(4)).bytes("RIFX"), false});
    c.push_back(
        {"not WAVE", WaveBuilder().fmt(1, 8000, 8).data(samples(4)).bytes("RIFF", "AVI "), false});
    // The true RIFF size is 40 here (4 + 24 + 12). The file claims 1040, and its real end must
    // win.
    c.push_back({"RIFF size claims more than there is",
                 WaveBuilder().fmt(1, 8000, 8).data(samples(4)).sizeDelta(1000).bytes(), true, 4,
                 8});
    // 40 - 12 = 28 puts the RIFF end at byte 36, just where the data chunk's header starts, so no
    // data is found.
    c.push_back({"RIFF size ends before the data",
                 WaveBuilder().fmt(1, 8000, 8).data(samples(4)).sizeDelta(-12).bytes(), false});
    // The RIFF end falls at byte 47, 3 samples into data that starts at 44, yet all 6 count: the
    // chunk's own size decides once its header lies inside.
    c.push_back({"RIFF size ends inside the data",
                 WaveBuilder().fmt(1, 8000, 8).data(samples(6)).sizeDelta(-3).bytes(), true, 6, 8});
    // A data chunk claiming 0xFFFFFFF0 bytes must not be read past the end.
    std::vector<uint8_t> huge = WaveBuilder().fmt(1, 8000, 8).data(samples(4)).bytes();
    // Patches the size field, which sits just before the 4 samples, in little-endian order. Added
    // to the data offset 44 in 32 bits it would wrap to 28, which looks like a place inside the
    // 48-byte file.
    huge[huge.size() - 8] = 0xF0;
    huge[huge.size() - 7] = 0xFF;
    huge[huge.size() - 6] = 0xFF;
    huge[huge.size() - 5] = 0xFF;
    c.push_back({"chunk size past the end", huge, false});
    c.push_back({"shorter than a header", {'R', 'I', 'F', 'F', 0, 0, 0}, false});
    c.push_back({"empty", {}, false});
    return c;
}

}  // namespace

TEST(ParseWave, Cases) {
    // The loop keeps the table alive, which the spans in clip need. ASSERT_EQ ends the whole test
    // at the first wrong result, and SCOPED_TRACE names the row.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        WaveClip clip;
        ASSERT_EQ(parseWave(c.bytes, clip), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(clip.samples.size(), c.samples);
        EXPECT_EQ(clip.format.bitsPerSample, c.bits);
        EXPECT_EQ(clip.format.formatTag, 1);
        // The spans point into the input: the clip is never copied.
        if (!clip.samples.empty()) {
            EXPECT_GE(clip.samples.data(), c.bytes.data());
            EXPECT_LE(clip.samples.data() + clip.samples.size(), c.bytes.data() + c.bytes.size());
        }
    }
}

TEST(ParseWave, ReadsTheFormatRecord) {
    std::vector<uint8_t> bytes = WaveBuilder().fmt(2, 22050, 16).data(samples(8)).bytes();
    WaveClip clip;
    ASSERT_TRUE(parseWave(bytes, clip));
    EXPECT_EQ(clip.format.channels, 2);
    EXPECT_EQ(clip.format.samplesPerSecond, 22050u);
    // 2 channels of 2 bytes make 4 bytes a frame, so 22050 * 4 = 88200 a second.
    EXPECT_EQ(clip.format.averageBytesPerSecond, 22050u * 4);
    EXPECT_EQ(clip.format.blockAlign, 4);
    EXPECT_EQ(clip.formatBytes.size(), 16u);
}
