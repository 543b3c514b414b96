// Run-length frames, conversion through the palette, the alpha merge and the analysis
// (has-alpha flag, span list) done at load time.
#include "graphics/image.h"

#include <gtest/gtest.h>

#include "data/data_file.h"
#include "graphics/frames.h"

using namespace zorvik;

using namespace testframes;
using testfiles::attach;

namespace {

// Tests the run-length decoder on hand-written streams, then the steps built on it: palette
// conversion, the alpha merge, the has-alpha flag, the span list, painting and the screen palette.
// Streams are wrapped in a frame record and attached to a DataFile, whose cursor tells how many
// bytes a load used up. Conversion looks colours up in the shared screenImage, so those tests use
// a fixture that sets its palette first.
struct TokenCase {
    const char* name;
    uint16_t w, h;
    Bytes stream;    // escape byte first
    Bytes expected;  // decoded indices; empty with ok = false
    bool ok;
    uint32_t consumed;  // stream bytes used, escape included
};

// Each table row runs as a test of its own, named after the row's first field.
class RleTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(RleTokens, Decode) {
    const TokenCase& c = GetParam();
    Bytes file = rawFrame(c.w, c.h, c.stream);
    // Failing streams must not get this byte, as it could complete them: truncatedRun ends in 09
    // 05, and 0xEE would serve as the missing run length.
    if (c.ok) file.push_back(0xEE);  // whatever follows the frame
    DataFile f;
    attach(f, file);
    IndexedImage img;
    const bool ok = img.load(f);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
        EXPECT_EQ(f.cursor, 0u);  // a failed frame leaves the cursor on its record
        // 16 is the width of a new image, so a failed load leaves the size alone.
        EXPECT_EQ(img.width, 16);
        return;
    }
    EXPECT_EQ(img.width, c.w);
    EXPECT_EQ(img.height, c.h);
    // Integer division puts the hot spot at the centre, rounded down: a 21 × 1 frame gets 10, 0.
    EXPECT_EQ(img.hotSpotX, c.w / 2);
    EXPECT_EQ(img.hotSpotY, c.h / 2);
    EXPECT_EQ(img.pixels, c.expected);
    // The record header takes 12 bytes: 7 of text, a zero byte, and two each for width and height.
    EXPECT_EQ(f.cursor, 12u + c.consumed);
    f.data = nullptr;
}

Bytes repeat(uint8_t v, size_t n) { return Bytes(n, v); }

// The first byte names the escape. After it, a token is either a literal index or escape, value,
// count: 01 01 FD 15 sets escape 1, then gives 21 times 253. A literal equal to the escape cannot
// be written, so 09 09 01 stands for a single 9. A run that overshoots the frame is cut, yet its
// three bytes are used up, hence 4 consumed for the 2 × 2 case. Decoding stops once width × height
// pixels are there, so the 3 in stopsAtTokenBoundary stays unread.
INSTANTIATE_TEST_SUITE_P(
    Cases, RleTokens,
    ::testing::Values(
        TokenCase{
            "escapeOneRunOfTransparent", 21, 1, {0x01, 0x01, 0xFD, 0x15}, repeat(253, 21), true, 4},
        TokenCase{"literalsOnly", 3, 1, {0x09, 4, 5, 6}, {4, 5, 6}, true, 4},
        TokenCase{"escapeZeroEveryZeroStartsARun", 3, 1, {0x00, 0x00, 7, 3}, {7, 7, 7}, true, 4},
        TokenCase{"escapeZeroLiteralZeroImpossible", 2, 1, {0x00, 0x00, 0, 1, 5}, {0, 5}, true, 5},
        TokenCase{"countZeroProducesNothing", 2, 1, {0x09, 0x09, 5, 0, 1, 2}, {1, 2}, true, 6},
        TokenCase{"escapeValueThroughARun", 2, 1, {0x09, 0x09, 0x09, 1, 3}, {9, 3}, true, 5},
        TokenCase{"runCutAtWidthTimesHeight", 2, 2, {0x09, 0x09, 4, 10}, repeat(4, 4), true, 4},
        TokenCase{"stopsAtTokenBoundary", 2, 1, {0x09, 1, 2, 3}, {1, 2}, true, 3},
        TokenCase{"zeroSizeConsumesOnlyEscape", 0, 5, {0x09}, {}, true, 1},
        TokenCase{"index253Literal", 1, 1, {0x00, 253}, {253}, true, 2},
        TokenCase{"truncatedRun", 3, 1, {0x09, 1, 0x09, 5}, {}, false, 0},
        TokenCase{"truncatedLiterals", 5, 1, {0x09, 1, 2}, {}, false, 0},
        TokenCase{"noEscapeByte", 1, 1, {}, {}, false, 0},
        TokenCase{"hugeFrameFromFewBytes", 65535, 65535, {0x09, 0x09, 1, 255}, {}, false, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RleFrame, MagicMissingOrCutShortLeavesImageAndCursor) {
    // In turn: a wrong eighth byte before an otherwise complete record, a record that ends inside
    // the width, part of the magic, and no bytes.
    for (Bytes file :
         {Bytes{'k', 'q', 'v', '/', 'r', 'l', 'e', 'X', 0, 1, 0, 1, 9, 1},
          Bytes{'k', 'q', 'v', '/', 'r', 'l', 'e', 0, 0}, Bytes{'k', 'q', 'v'}, Bytes{}}) {
        DataFile f;
        attach(f, file);
        Image img(3, 2);
        img.fillPixels(0x12345678);
        EXPECT_FALSE(img.loadFrame(f));
        EXPECT_EQ(f.cursor, 0u);
        EXPECT_EQ(img.width, 3);
        EXPECT_EQ(img.pixels[5], 0x12345678u);
        f.data = nullptr;
    }
}

TEST(RleFrame, BackToBackFramesAfterACutRun) {
    Bytes file = rawFrame(2, 1, {0x09, 0x09, 4, 10});  // run cut from 10 to 2
    testfiles::putBytes(file, rawFrame(1, 1, {0x00, 6}));
    DataFile f;
    attach(f, file);
    IndexedImage a, b;
    ASSERT_TRUE(a.load(f));
    // b starts where a stopped. Carrying over the 8 surplus pixels, or leaving the count byte
    // unread, would miss the second record's magic.
    ASSERT_TRUE(b.load(f));
    EXPECT_EQ(b.pixels, Bytes{6});
    EXPECT_EQ(f.remaining(), 0u);
    f.data = nullptr;
}

class PaletteFrames : public ::testing::Test {
protected:
    void SetUp() override {
        // Red counts up while blue counts down, so a wrong index shows as a wrong colour: entry
        // 200 is 0xFFC80037.
        for (uint32_t i = 0; i < 256; ++i) entries[i] = 0xFF000000 | i << 16 | (255 - i);
        entries[7] = 0x11223344;  // a palette entry's alpha is taken as it is
        screenImage.setPalette(entries);
    }
    uint32_t entries[256];
};

TEST_F(PaletteFrames, IndicesBecomeColoursAnd253BecomesEmpty) {
    Bytes file = encodeFrame(4, 1, {0, 253, 200, 7});
    DataFile f;
    attach(f, file);
    Image img;
    ASSERT_TRUE(img.loadFrame(f));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{entries[0], 0, entries[200], 0x11223344}));
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(img.hotSpotX, 2);
    EXPECT_EQ(img.hotSpotY, 0);

    Bytes opaque = encodeFrame(2, 2, {1, 2, 3, 4});
    attach(f, opaque);
    // The image is reused, so the flag set by the first frame must go back to false. Indices 1 to
    // 4 avoid both 253 and the translucent entry 7.
    ASSERT_TRUE(img.loadFrame(f));
    EXPECT_FALSE(img.hasAlpha);
    f.data = nullptr;
}

TEST_F(PaletteFrames, AlphaCompanionReplacesAlpha) {
    Bytes colour = encodeFrame(3, 2, {1, 253, 2, 3, 4, 5});
    // These indices are used as alphas directly, without the palette. 254 is also encodeFrame's
    // default escape, so it is stored as a run of one.
    Bytes alpha = encodeFrame(3, 2, {0, 77, 255, 128, 1, 254});
    DataFile c, a;
    attach(c, colour);
    attach(a, alpha);
    Image img;
    ASSERT_TRUE(img.loadFrameWithAlpha(c, a));
    const uint8_t want[] = {0, 77, 255, 128, 1, 254};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(img.pixels[i] >> 24, want[i]) << i;
    EXPECT_EQ(img.pixels[0] & 0xFFFFFF, entries[1] & 0xFFFFFF);
    EXPECT_EQ(img.pixels[1], 77u << 24);  // index 253 keeps colour 0 and takes the alpha
    EXPECT_TRUE(img.hasAlpha);
    c.data = a.data = nullptr;
}

TEST_F(PaletteFrames, AlphaFrameOfAnotherSizeMergesOnlyTheOverlap) {
    Bytes colour = encodeFrame(3, 2, {1, 2, 3, 4, 5, 6});
    // Alpha pixel i holds 10 × (i + 1), and pixels are paired by column and row, not by running
    // index. The 4 × 3 frame has 10 20 30 40 in its first row and 50 60 70 80 in its second; the 3
    // × 2 colour frame skips the 40 and takes 50 next. Where the alpha frame does not reach, the
    // palette's 255 stays.
    struct Case {
        uint16_t w, h;
        std::vector<uint32_t> alphas;  // per colour pixel after the merge
    } cases[] = {
        {2, 1, {10, 20, 255, 255, 255, 255}},
        {4, 3, {10, 20, 30, 50, 60, 70}},
        {1, 3, {10, 255, 255, 20, 255, 255}},
    };
    for (const Case& k : cases) {
        Bytes values(size_t(k.w) * k.h);
        for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(10 * (i + 1));
        Bytes alpha = encodeFrame(k.w, k.h, values);
        DataFile c, a;
        attach(c, colour);
        attach(a, alpha);
        Image img;
        ASSERT_TRUE(img.loadFrameWithAlpha(c, a));
        std::vector<uint32_t> got;
        for (uint32_t p : img.pixels) got.push_back(p >> 24);
        EXPECT_EQ(got, k.alphas) << k.w << "x" << k.h;
        c.data = a.data = nullptr;
    }
}

TEST_F(PaletteFrames, MissingAlphaFrameKeepsColourFrame) {
    Bytes colour = encodeFrame(2, 1, {1, 2});
    Bytes alpha{'n', 'o', 'p', 'e'};
    DataFile c, a;
    attach(c, colour);
    attach(a, alpha);
    Image img;
    // False reports the missing alpha frame, but the colour frame is already decoded and remains
    // usable with the palette's alpha.
    EXPECT_FALSE(img.loadFrameWithAlpha(c, a));
    EXPECT_EQ(img.width, 2);
    EXPECT_EQ(img.pixels[1], entries[2]);
    c.data = a.data = nullptr;
}

TEST(ImageAnalysis, AlphaFlagFadeAndClone) {
    Image img(3, 1);
    img.fillPixels(0xFF102030);
    img.updateAlphaFlag();
    EXPECT_FALSE(img.hasAlpha);
    img.setPixel(2, 0, 0xFE102030);
    // Writing a pixel is followed by an explicit update before the flag is read; one alpha of
    // 0xFE, a step below opaque, is enough to set it.
    img.updateAlphaFlag();
    EXPECT_TRUE(img.hasAlpha);

    img.pixels = {0x50ABCDEF, 0xFF000001, 0x64000000};
    // Subtracts 100 from the alphas, stops at 0 and leaves the colour bits: 0x50 is 80 and drops
    // to 0, 0xFF becomes 155 or 0x9B, and 0x64 is exactly 100.
    img.fadeAlpha(100);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x00ABCDEF, 0x9B000001, 0x00000000}));

    img.buildSpanList();
    Image* copy = img.clone();
    EXPECT_EQ(copy->pixels, img.pixels);
    EXPECT_TRUE(copy->hasSpanList);
    ASSERT_EQ(copy->spans.size(), img.spans.size());
    // The clone has span storage of its own, so it stays valid whatever happens to the original.
    // The caller deletes it.
    EXPECT_NE(copy->spans.data(), img.spans.data());
    EXPECT_EQ(copy->hasAlpha, img.hasAlpha);
    delete copy;

    // Old spans describe rows of the old width, so a resize has to drop them; the hot spot moves
    // to the new centre.
    img.resize(5, 4);
    EXPECT_FALSE(img.hasSpanList);
    EXPECT_TRUE(img.spans.empty());
    EXPECT_FALSE(img.hasAlpha);
    EXPECT_EQ(img.hotSpotX, 2);
    EXPECT_EQ(img.hotSpotY, 2);
}

TEST(ImageAnalysis, SpanListRows) {
    // Spans are pairs of kind and length: kind 0 for alpha 255, 1 for alpha 0, 2 for anything
    // between. Alphas 1 and 254 therefore join into one span of 2, while 128, 255, 128, 0 gives
    // four spans of 1. The lengths in a row add up to the image width.
    struct Case {
        int32_t w, h;
        std::vector<uint32_t> alphas;
        std::vector<std::pair<int, int>> spans;
        bool hasAlpha;
    } cases[] = {
        {5, 1, {255, 255, 0, 0, 128}, {{0, 2}, {1, 2}, {2, 1}}, true},
        {3, 2, {255, 255, 255, 255, 255, 255}, {{0, 3}, {0, 3}}, false},  // spans never join rows
        {2, 2, {0, 0, 1, 254}, {{1, 2}, {2, 2}}, true},
        {4, 1, {128, 255, 128, 0}, {{2, 1}, {0, 1}, {2, 1}, {1, 1}}, true},
    };
    for (const Case& c : cases) {
        Image img(c.w, c.h);
        // Transparent pixels get a colour as well, so the kind has to come from alpha alone.
        for (size_t i = 0; i < c.alphas.size(); ++i) img.pixels[i] = c.alphas[i] << 24 | 0x0A0B0C;
        img.buildSpanList();
        std::vector<std::pair<int, int>> got;
        for (const Span& s : img.spans) got.emplace_back(s.kind, s.length);
        EXPECT_EQ(got, c.spans);
        EXPECT_EQ(img.hasAlpha, c.hasAlpha);
        EXPECT_TRUE(img.hasSpanList);
    }
}

TEST(ImagePainting, PixelsSpansRectsAndMirror) {
    Image img(6, 4);
    img.setPixel(-1, 0, 1);
    // Without a bounds check, x = 6 in row 0 would land on the first pixel of row 1.
    img.setPixel(6, 0, 1);
    img.setPixel(0, 4, 1);
    for (uint32_t p : img.pixels) EXPECT_EQ(p, 0u);

    img.fillSpan(9, 1, -3, 5);  // swapped and clamped: the whole row
    for (int x = 0; x < 6; ++x) EXPECT_EQ(img.row(1)[x], 5u);
    img.fillSpan(0, 7, 3, 6);  // outside: nothing

    img.fillPixels(0);
    // −5 + 7 = 2, so columns and rows 0 and 1 remain. Moving the corner to 0 without shortening
    // the sides would paint the whole image.
    img.fillRect(-5, -5, 7, 7, 9);  // the 2 × 2 square at the top-left corner
    int painted = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if (img.row(y)[x] == 9) {
                ++painted;
                EXPECT_TRUE(x < 2 && y < 2);
            }
    EXPECT_EQ(painted, 4);
    // Starting on the right edge, starting on the bottom edge, and zero width: none of the three
    // paints a pixel.
    img.fillRect(6, 0, 3, 3, 8);
    img.fillRect(0, 4, 3, 3, 8);
    img.fillRect(1, 1, 0, 3, 8);
    for (uint32_t p : img.pixels) EXPECT_NE(p, 8u);
    img.fillRect(4, 2, 10, 10, 7);
    EXPECT_EQ(img.row(3)[5], 7u);
    EXPECT_EQ(img.row(3)[3], 0u);

    // An odd width leaves the middle pixel in place; an even one swaps the two halves completely.
    Image odd(3, 1);
    odd.pixels = {1, 2, 3};
    odd.mirrorHorizontally();
    EXPECT_EQ(odd.pixels, (std::vector<uint32_t>{3, 2, 1}));
    Image even(4, 1);
    even.pixels = {1, 2, 3, 4};
    even.mirrorHorizontally();
    EXPECT_EQ(even.pixels, (std::vector<uint32_t>{4, 3, 2, 1}));
}

TEST(ScreenImagePalette, GreyRampCounterAndWrappedIndex) {
    ScreenImage s;
    EXPECT_EQ(s.width, 16);
    EXPECT_EQ(s.paletteChangeCount(), 0u);
    EXPECT_EQ(s.paletteEntry(0), 0xFF000000u);
    EXPECT_EQ(s.paletteEntry(255), 0xFFFFFFFFu);
    // The index wraps at 256 instead of reading past the table: 300 − 256 = 44, which is 0x2C.
    EXPECT_EQ(s.paletteEntry(300), 0xFF2C2C2Cu);  // entry 44
    uint32_t entries[256] = {};
    s.setPalette(entries);
    // Setting an identical table again still counts as a change.
    s.setPalette(entries);
    EXPECT_EQ(s.paletteChangeCount(), 2u);
    EXPECT_EQ(s.paletteEntry(44), 0u);
}

}  // namespace
