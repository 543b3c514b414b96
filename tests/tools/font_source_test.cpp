// The font's text source: all 94 glyphs in the strip's order, and clear errors.
#include "font_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "asset_table.h"
#include "temp_tree.h"

namespace {

// Builds font descriptions as text, turns them into a strip with buildFontStrip and checks either
// the pixels or the error. In the text a glyph is a header line followed by 14 rows of 8 cells;
// the strip sets the glyphs side by side in glyphOrder, 94 * 8 = 752 pixels wide. Ink becomes 0
// and a clear cell 253. The error cases start from a complete test font and damage it in one spot
// each, so a message can be tied to its cause.
TEST(FontSource, BuildsTheStripInGlyphOrder) {
    // Glyph p gets ink in column (p % 8) of row 0 only, so its place is visible.
    std::string text;
    const auto& order = assetc::glyphOrder();
    for (size_t p = 0; p < order.size(); ++p) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", order[p]);
        text += std::string("glyph ") + name + "\n";
        std::string row(8, '.');
        row[p % 8] = '#';
        text += row + "\n";
        for (int y = 1; y < 14; ++y) text += "........\n";
    }
    std::string error;
    const auto strip = assetc::buildFontStrip(text, &error);
    ASSERT_TRUE(strip) << error;
    EXPECT_EQ(strip->width, 752);
    EXPECT_EQ(strip->height, 14);
    // The index has no row term, so this reads row 0. For glyph 10 the ink is in column 10 % 8 =
    // 2, which is pixel 10 * 8 + 2 = 82.
    for (size_t p = 0; p < order.size(); ++p)
        for (size_t x = 0; x < 8; ++x)
            EXPECT_EQ(strip->pixels[p * 8 + x], x == p % 8 ? 0 : 253) << "glyph " << p;
    // Covers the rows below the first as well, though by value and not by place.
    const std::set<uint8_t> values(strip->pixels.begin(), strip->pixels.end());
    EXPECT_EQ(values, (std::set<uint8_t>{0, 253}));
}

TEST(FontSource, NamesGlyphsByCharacterOrCode) {
    // "å" in UTF-8, "space" and U+0041 all name glyphs; the rest comes from the test font.
    std::string text = testtree::fontSource();
    // The patterns end in a newline so that a header is matched whole. If a pattern is not in the
    // text, find returns npos and replace throws.
    auto rename = [&](const char* from, const char* to) {
        text.replace(text.find(from), std::strlen(from), to);
    };
    rename("glyph U+00E5\n", "glyph \xC3\xA5\n");
    rename("glyph U+0020\n", "glyph space\n");
    rename("glyph U+0061\n", "glyph a\n");
    std::string error;
    EXPECT_TRUE(assetc::buildFontStrip(text, &error)) << error;
}

TEST(FontSource, ReportsWhatIsWrongAndWhere) {
    const std::string good = testtree::fontSource();
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Cuts out a whole glyph: the header plus 14 rows of 8 cells and a newline, 126 characters. A
    // row left behind would be stray text and could hide the missing glyph error.
    auto without = [&](const std::string& header) {
        std::string t = good;
        const size_t at = t.find(header);
        t.erase(at, header.size() + 14 * 9);
        return t;
    };
    std::string blankRows;
    for (int y = 0; y < 14; ++y) blankRows += "........\n";
    std::string shortRow = good;
    // find stops at the first box row, so a single row shrinks from 8 cells to 5.
    shortRow.replace(shortRow.find(".#####..\n"), 9, ".####\n");
    const Case cases[] = {
        {"missing glyph", without("glyph U+0021\n"), "glyph U+0021 is missing"},
        {"drawn twice",
         good + "glyph U+0030\n" + good.substr(good.find("glyph U+0030\n") + 13, 14 * 9),
         "drawn twice"},
        {"not in the order", good + "glyph %\n" + blankRows, "not in the font's order"},
        {"bad row", shortRow, "8 cells"},
        {"stray text", good + "hello\n", "expected \"glyph <char>\""},
        {"cut short", good + "glyph \xC3\xA9\n........\n", "fewer than 14 rows"},
        {"unknown name", good + "glyph euro\n", "unknown glyph name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(assetc::buildFontStrip(c.text, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // rfind from position 0 can match only at the start, which makes this a prefix test. Even
        // a missing glyph has to be reported with a line.
        EXPECT_EQ(error.rfind("font line ", 0), 0u) << c.what << ": " << error;
    }
}

TEST(FontSource, TheGamesFontIsComplete) {
    std::ifstream in(ZORVIK_FONT_SOURCE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto strip = assetc::buildFontStrip(text.str(), &error);
    ASSERT_TRUE(strip) << error;
    // Every glyph but the space has ink, and none reaches column 7, where the shadow of
    // the glyph's rightmost column falls.
    for (size_t p = 0; p < 94; ++p) {
        // lastColumn stays 0 without ink, so the space passes the column check. Row 1, column 3 of
        // glyph 2 is read at 752 + 16 + 3 = 771.
        int ink = 0, lastColumn = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 8; ++x)
                if (strip->pixels[size_t(y) * 752 + p * 8 + size_t(x)] == 0)
                    ++ink, lastColumn = std::max(lastColumn, x);
        EXPECT_EQ(ink == 0, assetc::glyphOrder()[p] == ' ') << "glyph " << p;
        EXPECT_LT(lastColumn, 7) << "glyph " << p;
    }
}

}  // namespace
