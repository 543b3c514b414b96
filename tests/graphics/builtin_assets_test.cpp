// The game's own frame files decode to the frame counts and sizes they are drawn with,
// each ending exactly after its last frame. Skipped without the built-in resources.
#include <gtest/gtest.h>

#include <vector>

#include "data/data_file.h"
#include "graphics/animation_set.h"
#include "graphics/image.h"
#include "graphics/palette.h"
#include "platform/resources.h"

using namespace zorvik;

namespace {

// Mounts the built-in archive, selects its palette and goes through the frame files twice. The
// first pass reads the records one by one with DataFile and IndexedImage, to check count, sizes
// and the end of the data; the second loads the same name as an AnimationSet, which brings in the
// palette. Names resolve only after the mount, and the palette must be selected before the sets
// are loaded. The font comes last, by its own resource number.
struct AssetCase {
    const char* name;
    std::vector<std::pair<int, int>> sizes;
    // How many frames have an alpha plane; if fewer than the file holds, the last frame is taken
    // to have none.
    int alphaFrames;
};

TEST(BuiltInAssets, FrameFilesDecodeAsDrawn) {
    if (!platform::findResource("RCDATA", 413u).found) GTEST_SKIP() << "no built-in resource 413";
    const AssetCase cases[] = {
        {"background.ani", {{172, 115}, {202, 90}, {400, 300}}, 2},
        {"numbers.ani", std::vector<std::pair<int, int>>(10, {24, 27}), 10},
        {"intro.ani", {{400, 300}}, 0},
        {"bartender.ani",
         {{21, 23}, {56, 41}, {56, 41}, {56, 41}, {60, 82}, {60, 82}, {45, 53}, {45, 53}},
         8},
        {"barsnubbar.ani", std::vector<std::pair<int, int>>(8, {84, 120}), 8},
        {"dansare.ani", std::vector<std::pair<int, int>>(12, {102, 122}), 12},
        {"misc.ani",
         {{7, 16}, {72, 19}, {41, 19}, {16, 17}, {44, 33}, {20, 18}, {25, 15}, {6, 21}, {70, 19}},
         9},
    };
    ASSERT_TRUE(mountArchive(413u));
    Palette pal;
    pal.load("gamepal.pal");
    for (uint32_t e : pal.entries) EXPECT_EQ(e >> 24, 0xFFu);
    pal.select();
    for (const AssetCase& c : cases) {
        SCOPED_TRACE(c.name);
        DataFile file;
        ASSERT_TRUE(file.load(c.name));
        // The count comes off first, since the records follow it directly.
        const uint16_t count = file.readU16BE();
        ASSERT_EQ(count, c.sizes.size());
        for (const auto& [w, h] : c.sizes) {
            IndexedImage frame;
            // Each load moves the cursor to the next record, so one wrongly decoded frame makes
            // the following ones fail too.
            ASSERT_TRUE(frame.load(file));
            EXPECT_EQ(frame.width, w);
            EXPECT_EQ(frame.height, h);
        }
        EXPECT_EQ(file.remaining(), 0u);

        AnimationSet set;
        ASSERT_TRUE(set.load(c.name));
        ASSERT_EQ(set.frameCount(), int(c.sizes.size()));
        // background.ani has 2 of 3, so its third frame is checked; numbers.ani has 10 of 10 and
        // is passed over.
        if (c.alphaFrames == 0 || c.alphaFrames < set.frameCount()) {
            // Frames without an alpha plane are opaque where their index is not 253.
            const Image& last = *set.frameAt(uint16_t(set.frameCount() - 1));
            for (uint32_t p : last.pixels) ASSERT_TRUE(p >> 24 == 255 || p == 0);
        }
    }
    unmountArchive();

    AnimationSet font;
    ASSERT_TRUE(font.load(246u));
    ASSERT_EQ(font.frameCount(), 1);
    EXPECT_EQ(font.frameAt(0)->width, 752);
    EXPECT_EQ(font.frameAt(0)->height, 14);
    for (uint32_t p : font.frameAt(0)->pixels) ASSERT_TRUE(p >> 24 == 255 || p == 0);
}

}  // namespace
