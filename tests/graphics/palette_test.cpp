// Ramps, RIFF palette files and selecting a palette for loading.
#include "graphics/palette.h"

#include <gtest/gtest.h>

#include "data/data_file.h"
#include "graphics/image.h"
#include "support/file_builders.h"

using namespace zorvik;

using namespace testfiles;

namespace {

// Checks where a Palette gets its entries, from the constructor's ramp, fillRamp or a RIFF file,
// and how select() hands them to the shared screenImage. Expected colours are written as opaque
// values through rgb(), and the files are put together from chunks in a temporary directory. Since
// screenImage outlives a single test, its change counter is compared with a value taken
// beforehand.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000 | r << 16 | g << 8 | b; }

// Two 16-bit words, then four bytes per entry. The second word says 256 whatever entries is, so a
// smaller number yields a file that ends early. The seed shifts red, which tells the files apart.
Bytes paletteChunk(uint32_t entries, uint8_t seed) {
    Bytes d;
    putU16LE(d, 0x0300);
    putU16LE(d, 256);
    for (uint32_t i = 0; i < entries; ++i) {
        d.push_back(uint8_t(i + seed));
        d.push_back(uint8_t(i * 3));
        d.push_back(uint8_t(255 - i));
        d.push_back(0xAA);  // flags, dropped
    }
    return d;
}

TEST(PaletteRamp, ConstructorValues) {
    Palette p;
    EXPECT_EQ(p.entries[0], rgb(255, 255, 255));
    EXPECT_EQ(p.entries[1], rgb(254, 254, 254));
    EXPECT_EQ(p.entries[118], rgb(128, 128, 128));
    EXPECT_EQ(p.entries[235], rgb(2, 2, 2));
    for (uint32_t e : p.entries) EXPECT_EQ(e >> 24, 0xFFu);
}

TEST(PaletteRamp, CountsAndDirections) {
    // The step divides by the count, so a ramp stops one step short of its end colour: four
    // entries from 0 to 100 give 0, 25, 50, 75. Starting at −3 with 5 entries, just indices 0 and
    // 1 are written.
    struct Case {
        int32_t first, count;
        int written;  // entries changed from the marker
        uint32_t firstValue, lastValue;
    } cases[] = {
        {10, 4, 4, rgb(0, 100, 200), rgb(75, 85, 200)},   // steps 25, −5, 0
        {10, -4, 4, rgb(0, 100, 200), rgb(75, 85, 200)},  // |count|
        {0, 1000, 256, rgb(0, 100, 200), 0},              // at most 256
        {5, 0, 0, 0, 0},
        {250, 10, 6, rgb(0, 100, 200), 0},  // nothing past entry 255
        {-3, 5, 2, 0, 0},                   // nothing before entry 0
    };
    for (const Case& c : cases) {
        Palette p;
        // The marker has alpha 0, so an opaque ramp colour can never be mistaken for it.
        for (uint32_t& e : p.entries) e = 1;
        p.fillRamp(c.first, c.count, 0, 100, 200, 100, 80, 200);
        int written = 0;
        for (uint32_t e : p.entries) written += e != 1;
        EXPECT_EQ(written, c.written) << c.first << " " << c.count;
        // lastValue is compared for the four-entry rows alone; its 0 elsewhere is a filler.
        if (c.written == 4) {
            EXPECT_EQ(p.entries[c.first + 3], c.lastValue);
        }
        if (c.first >= 0 && c.written > 0) {
            EXPECT_EQ(p.entries[c.first], c.firstValue);
        }
    }
}

TEST(PaletteLoad, RiffFileFormAndFailures) {
    TempDir dir;
    const std::string good =
        dir.file("gamepal.pal", buildRiff(fourcc("PAL "), {{fourcc("data"), paletteChunk(256, 7)},
                                                           {fourcc("offs"), {1, 2, 3}}}));
    // Both the form and the chunk name differ from the good file, and seed 9 shows that the
    // entries were really replaced.
    const std::string otherForm =
        dir.file("other.pal", buildRiff(fourcc("WAVE"), {{fourcc("junk"), paletteChunk(256, 9)}}));
    const std::string cut =
        dir.file("cut.pal", buildRiff(fourcc("PAL "), {{fourcc("data"), paletteChunk(10, 7)}}));

    Palette p;
    p.load(good.c_str());
    EXPECT_EQ(p.entries[0], rgb(7, 0, 255));
    // Bytes wrap at 256: red is 262 − 256 = 6 and green 765 − 512 = 253.
    EXPECT_EQ(p.entries[255], rgb(uint8_t(255 + 7), uint8_t(255 * 3), 0));
    for (uint32_t e : p.entries) EXPECT_EQ(e >> 24, 0xFFu);

    p.load(otherForm.c_str());  // read the same way, whatever the form says
    EXPECT_EQ(p.entries[0], rgb(9, 0, 255));

    p.load(cut.c_str());  // past the end the readers give 0: opaque black
    // Entry 9 is the last one in the file: 9 + 7, 9 × 3 and 255 − 9.
    EXPECT_EQ(p.entries[9], rgb(16, 27, 246));
    EXPECT_EQ(p.entries[10], rgb(0, 0, 0));
    EXPECT_EQ(p.entries[255], rgb(0, 0, 0));

    Palette fresh;
    // Copied before the failed load, to show that a missing file leaves the ramp untouched.
    const Palette before = fresh;
    fresh.load(dir.path("missing.pal").c_str());
    for (int i = 0; i < 256; ++i) EXPECT_EQ(fresh.entries[i], before.entries[i]);
}

TEST(PaletteSelect, CountsEveryCall) {
    Palette p;
    p.entries[5] = 0xFF010203;
    const uint32_t start = screenImage.paletteChangeCount();
    p.select();
    p.select();
    EXPECT_EQ(screenImage.paletteChangeCount(), start + 2);
    EXPECT_EQ(screenImage.paletteEntry(5), 0xFF010203u);
}

}  // namespace
