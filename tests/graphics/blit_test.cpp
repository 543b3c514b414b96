// Drawing with clipping: the three transfers give the same pixels as a plain per-pixel
// reference, at every position around every edge, and the blend is bit-exact.
#include <gtest/gtest.h>

#include "graphics/frames.h"
#include "graphics/image.h"

using namespace zorvik;

using namespace testframes;

namespace {

uint32_t referenceBlend(uint32_t d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const uint32_t dc = d >> shift & 0xFF, sc = s >> shift & 0xFF;
        out |= ((dc * (256 - a) + sc * a) >> 8) << shift;
    }
    return out;
}

// What drawing must produce, computed pixel by pixel with no clipping logic of its own.
Image referenceDraw(const Image& dst, const Image& src, int32_t x, int32_t y) {
    Image out = dst;
    for (int32_t r = 0; r < src.height; ++r)
        for (int32_t c = 0; c < src.width; ++c) {
            const int32_t dx = x + c, dy = y + r;
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            const uint32_t s = src.pixels[size_t(r) * src.width + c];
            uint32_t& d = out.row(dy)[dx];
            d = src.hasAlpha ? referenceBlend(d, s) : s;
        }
    return out;
}

Image background(int32_t w, int32_t h) {
    Image img(w, h);
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] = uint32_t(i * 2654435761u) | (i % 3 == 0 ? 0x80000000u : 0u);
    return img;
}

TEST(BlendFormula, Examples) {
    struct Case {
        uint32_t d, s, expected;
    } cases[] = {
        {0xFFFFFFFF, 0x80000000, 0xFF7F7F7F},  // white under black at 128
        {0xFF000000, 0xFEFFFFFF, 0xFFFDFDFD},  // black under white at 254
        {0x00000000, 0x80FF8040, 0xFF7F4020},  // over the empty pixel: (s × a) >> 8, opaque
        {0x12345678, 0x01FFFFFF, 0xFF345678},
        {0xFFABCDEF, 0x00FFFFFF, 0xFFABCDEF},  // alpha 0 leaves the destination as it was
    };
    for (const Case& c : cases) {
        Image dst(1, 1), src(1, 1);
        dst.pixels[0] = c.d;
        src.pixels[0] = c.s;
        src.updateAlphaFlag();
        dst.draw(src, 0, 0);
        EXPECT_EQ(dst.pixels[0], c.expected) << std::hex << c.d << " " << c.s;
    }
    // Equal channels stay unchanged for every alpha, through the span path as well.
    for (uint32_t a = 1; a < 255; ++a) {
        Image dst(8, 1), src(8, 1);
        dst.fillPixels(0xFF3C9AE7);
        src.fillPixels(a << 24 | 0x3C9AE7);
        src.buildSpanList();
        dst.draw(src, 0, 0);
        for (uint32_t p : dst.pixels) ASSERT_EQ(p, 0xFF3C9AE7u) << a;
    }
}

TEST(BlendFormula, VectorAndScalarPathsAgreeForAllAlphas) {
    // Long translucent runs go through the wide path, short ones and tails through the
    // scalar one; both must equal the reference for every alpha and channel pattern.
    Image src(37, 255), dst(37, 255);
    for (int32_t r = 0; r < 255; ++r)
        for (int32_t c = 0; c < 37; ++c) {
            src.row(r)[c] = uint32_t(r % 254 + 1) << 24 | uint32_t(c * 0x070B0D + r * 0x010203);
            dst.row(r)[c] = uint32_t(c * 0x0D0B07 + r * 0x030201) | 0x40000000;
        }
    src.buildSpanList();
    ASSERT_TRUE(src.hasAlpha);
    Image want = referenceDraw(dst, src, 0, 0);
    dst.draw(src, 0, 0);
    EXPECT_EQ(dst.pixels, want.pixels);
}

// Every offset that puts the source over an edge, partly or wholly outside.
TEST(BlitTransfers, AllPathsMatchTheReferenceAtEveryPosition) {
    const Image base = background(23, 17);
    Image withSpans = spriteImage(13, 9, 7);
    withSpans.buildSpanList();
    Image withoutSpans = withSpans;
    withoutSpans.spans.clear();
    withoutSpans.hasSpanList = false;
    Image opaque = spriteImage(13, 9, 8);
    for (uint32_t& p : opaque.pixels) p |= 0xFF000000;
    opaque.updateAlphaFlag();
    ASSERT_FALSE(opaque.hasAlpha);

    for (const Image* src : {&withSpans, &withoutSpans, &opaque}) {
        for (int32_t y = -10; y <= 18; ++y)
            for (int32_t x = -14; x <= 24; ++x) {
                Image got = base;
                got.draw(*src, x, y);
                const Image want = referenceDraw(base, *src, x, y);
                ASSERT_EQ(got.pixels, want.pixels) << "at " << x << "," << y;
            }
    }
}

TEST(BlitTransfers, FullWidthOpaqueRowsAtEveryHeight) {
    // Rows as wide as the destination are copied as one block; top and bottom cuts too.
    const Image base = background(23, 17);
    Image wide = spriteImage(23, 9, 9);
    for (uint32_t& p : wide.pixels) p |= 0xFF000000;
    wide.updateAlphaFlag();
    for (int32_t y = -10; y <= 18; ++y)
        for (int32_t x : {-1, 0, 1}) {
            Image got = base;
            got.draw(wide, x, y);
            ASSERT_EQ(got.pixels, referenceDraw(base, wide, x, y).pixels) << x << "," << y;
        }
}

TEST(BlitClipping, EdgeCases) {
    Image src(4, 3);
    src.fillPixels(0xFF00FF00);
    for (int32_t r = 0; r < 3; ++r) src.row(r)[3] = 0xFFFF0000;  // last column red

    Image dst(10, 10);
    dst.draw(src, -4, 0);  // right edge just touches the left border
    for (uint32_t p : dst.pixels) EXPECT_EQ(p, 0u);
    dst.draw(src, -3, 0);
    EXPECT_EQ(dst.row(0)[0], 0xFFFF0000u);
    EXPECT_EQ(dst.row(0)[1], 0u);
    dst.draw(src, 10, 0);
    dst.draw(src, 0, 10);
    dst.draw(src, 0, -3);
    EXPECT_EQ(dst.row(0)[2], 0u);

    Image screen(400, 300);
    Image square(10, 10);
    square.fillPixels(0xFF123456);
    screen.draw(square, 395, 295);
    int drawn = 0;
    for (uint32_t p : screen.pixels) drawn += p != 0;
    EXPECT_EQ(drawn, 25);
    EXPECT_EQ(screen.row(299)[399], 0xFF123456u);

    Image empty(0, 5);
    screen.draw(empty, 0, 0);
    Image extreme(3, 3);
    extreme.fillPixels(0xFFFFFFFF);
    screen.draw(extreme, INT32_MAX, INT32_MAX);
    screen.draw(extreme, INT32_MIN, INT32_MIN);
    screen.draw(extreme, INT32_MIN, 0);
    EXPECT_EQ(drawn, 25);
}

TEST(BlitClipping, OpaqueCopyReplacesAlphaToo) {
    Image dst(2, 1);
    dst.pixels = {0x40ABCDEF, 0x00000000};
    Image src(2, 1);
    src.fillPixels(0xFF010203);
    src.updateAlphaFlag();
    dst.draw(src, 0, 0);
    EXPECT_EQ(dst.pixels, (std::vector<uint32_t>{0xFF010203, 0xFF010203}));
}

// The span list is taken as it stands, so a list that claims "opaque" for transparent
// pixels shows which transfer was chosen: spans copy them, the pixel transfer skips them.
TEST(BlitClipping, SpanTransferOnlyWithoutLeftRightOrTopCut) {
    Image src(4, 4);
    src.fillPixels(0x00FFFFFF);
    src.hasAlpha = true;
    src.hasSpanList = true;
    src.spans.assign(4, Span{0, 4});

    struct Case {
        int32_t x, y;
        bool spansUsed;
    } cases[] = {{0, 0, true}, {6, 7, true}, {-1, 0, false}, {7, 0, false}, {0, -1, false}};
    for (const Case& c : cases) {
        Image dst(10, 9);
        dst.fillPixels(0xFF000000);
        dst.draw(src, c.x, c.y);
        const int32_t px = std::max(c.x, 0), py = std::max(c.y, 0);
        EXPECT_EQ(dst.row(py)[px] == 0x00FFFFFF, c.spansUsed) << c.x << "," << c.y;
    }

    // A list shorter or longer than the image still never writes outside the destination.
    src.spans = {{0, 100}, {2, -5}};
    Image dst(4, 4);
    dst.draw(src, 0, 0);
    EXPECT_EQ(dst.row(0)[3], 0x00FFFFFFu);
    EXPECT_EQ(dst.row(1)[0], 0u);
}

}  // namespace
