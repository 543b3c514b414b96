// The character grid, wrapping and scrolling, the glyph table, and the font strip cut into
// recoloured, shadowed glyphs.
#include "engine/text_node.h"

#include <gtest/gtest.h>

#include "graphics/animation_set.h"
#include "graphics/image.h"

using namespace zorvik;

namespace {

std::string rowText(const TextNode& t, int32_t r) {
    return std::string(t.grid.begin() + r * t.columns, t.grid.begin() + (r + 1) * t.columns);
}

TEST(TextGrid, PrintWrapAndScroll) {
    TextNode t;
    EXPECT_EQ(t.kind, 4);
    EXPECT_EQ(t.grid.size(), 80u * 25u);
    t.setGridSize(30, 1);
    t.print("Press space");
    EXPECT_EQ(rowText(t, 0), "Press space" + std::string(19, ' '));
    EXPECT_EQ(t.cursorColumn, 11);

    // The 30th character fills the row; the new line that follows scrolls it away.
    t.clear();
    t.print(std::string(30, 'x').c_str());
    EXPECT_EQ(rowText(t, 0), std::string(30, ' '));
    EXPECT_EQ(t.cursorColumn, 0);
    EXPECT_EQ(t.cursorRow, 0);
    t.print("y");
    EXPECT_EQ(t.grid[0], 'y');

    t.setGridSize(4, 3);
    t.print("ab\ncdefg\nh");
    // "cdef" fills row 1 and wraps; the "\n" after "g" scrolls "ab" away.
    EXPECT_EQ(rowText(t, 0), "cdef");
    EXPECT_EQ(rowText(t, 1), "g   ");
    EXPECT_EQ(rowText(t, 2), "h   ");
    t.clear();
    t.print("1\n2\n3\n4");
    EXPECT_EQ(rowText(t, 0), "2   ");
    EXPECT_EQ(rowText(t, 1), "3   ");
    EXPECT_EQ(rowText(t, 2), "4   ");
    EXPECT_EQ(t.cursorRow, 2);

    struct Cursor {
        int32_t c, r, wantC, wantR;
    } cursors[] = {{3, 2, 3, 2}, {4, 0, 0, 0}, {0, 3, 0, 0}, {-1, 1, 0, 0}};
    for (const Cursor& k : cursors) {
        t.setCursor(k.c, k.r);
        EXPECT_EQ(t.cursorColumn, k.wantC);
        EXPECT_EQ(t.cursorRow, k.wantR);
    }

    t.setGridSize(0, 0);  // an empty grid takes nothing and never writes outside
    t.print("abc\n");
    t.newLine();
    EXPECT_TRUE(t.grid.empty());
}

TEST(TextGrid, GlyphTable) {
    TextNode t;
    struct Case {
        uint8_t ch, glyph;
    } cases[] = {{'0', 0},   {'9', 9},   {':', 10},  {'#', 11}, {' ', 19},  {'a', 20},  {'z', 45},
                 {0xE5, 46}, {0xE4, 47}, {0xF6, 48}, {'!', 49}, {'"', 51},  {'\\', 59}, {']', 64},
                 {'A', 65},  {'Z', 90},  {0xD6, 93}, {'%', 11}, {0x01, 11}, {0xFF, 11}};
    for (const Case& c : cases) EXPECT_EQ(t.glyphTable[c.ch], c.glyph) << int(c.ch);
}

// A strip of 94 glyphs: glyph i has one opaque pixel at (i % 8, i % 14).
AnimationSet* makeStrip() {
    auto* strip = new AnimationSet();
    Image* img = strip->appendBlankFrame(752, 14);
    for (int i = 0; i < 94; ++i) img->row(i % 14)[8 * i + i % 8] = 0xFF000000;
    img->updateAlphaFlag();
    img->buildSpanList();
    return strip;
}

TEST(TextFont, StripIsCutIntoGlyphsThatAreRecolouredAndShadowed) {
    std::unique_ptr<AnimationSet> strip(makeStrip());
    TextNode t;
    t.setFont(strip.get());
    ASSERT_NE(t.font, nullptr);
    EXPECT_TRUE(t.ownsFont);
    EXPECT_NE(t.font, strip.get());
    ASSERT_EQ(t.font->frameCount(), 94);
    EXPECT_EQ(t.cellWidth, 8);
    EXPECT_EQ(t.cellHeight, 14);
    for (int i = 0; i < 94; ++i) {
        const Image& g = *t.font->frameAt(uint16_t(i));
        EXPECT_FALSE(g.hasSpanList);
        EXPECT_TRUE(g.hasAlpha);
        EXPECT_EQ(g.row(i % 14)[i % 8], 0xFF000000u) << i;
    }

    t.setColour(0xFFFFFFFF);
    t.setShadow(0xFF000000);
    const Image& g = *t.font->frameAt(20);  // pixel at (4, 6)
    EXPECT_EQ(g.row(6)[4], 0xFFFFFFFFu);
    EXPECT_EQ(g.row(7)[5], 0xFF000000u);
    EXPECT_EQ(g.row(5)[3], 0u);
    const Image& corner = *t.font->frameAt(7);  // pixel at (7, 7): its shadow is cut off
    EXPECT_EQ(corner.row(7)[7], 0xFFFFFFFFu);
    EXPECT_EQ(corner.row(8)[7], 0u);
    EXPECT_EQ(strip->frameAt(0)->row(6)[8 * 20 + 4], 0xFF000000u);  // the strip is unchanged

    // Drawing: non-space characters only, each at its cell.
    screenImage.resize(40, 30);
    t.setGridSize(3, 2);
    t.setXY(4, 1);
    t.print("a \n%");
    t.draw();
    EXPECT_EQ(screenImage.row(1 + 6)[4 + 4], 0xFFFFFFFFu);        // "a" = glyph 20
    EXPECT_EQ(screenImage.row(1 + 14 + 11)[4 + 3], 0xFFFFFFFFu);  // "%" drawn as "#" (glyph 11)
    int lit = 0;
    for (uint32_t p : screenImage.pixels) lit += p == 0xFFFFFFFF;
    EXPECT_EQ(lit, 2);

    t.visible = false;
    screenImage.fillPixels(0);
    t.draw();
    for (uint32_t p : screenImage.pixels) ASSERT_EQ(p, 0u);
}

TEST(TextFont, MultiFrameSetIsUsedDirectly) {
    AnimationSet set;
    set.appendBlankFrame(6, 9);
    set.appendBlankFrame(6, 9);
    TextNode t;
    t.setFont(&set);
    EXPECT_EQ(t.font, &set);
    EXPECT_FALSE(t.ownsFont);
    EXPECT_EQ(t.cellWidth, 6);
    EXPECT_EQ(t.cellHeight, 9);
    t.setFont(nullptr);
    EXPECT_EQ(t.font, nullptr);
    t.draw();
}

}  // namespace
