// Loading frame files with their alpha companions, and choosing frames.
#include "graphics/animation_set.h"

#include <gtest/gtest.h>

#include "data/data_file.h"
#include "graphics/frames.h"
#include "graphics/image.h"

using namespace zorvik;

using namespace testframes;
using testfiles::TempDir;

namespace {

// Builds frame files from single-index frames, loads them through AnimationSet from a temporary
// directory, a zip archive or a built-in resource, and checks the pixels, alpha and span flags
// that come out. The fixture puts a grey palette on the shared screenImage before each test, so
// the colour indices used here turn into greys that can be worked out by hand. The palette has to
// be in place before a load, because indices become colours while loading. Another test appends
// frames made in memory, then selects them and draws into screenImage.
Bytes solidFrame(uint16_t w, uint16_t h, uint8_t index) {
    return encodeFrame(w, h, Bytes(size_t(w) * h, index));
}

class AnimationSets : public ::testing::Test {
protected:
    void SetUp() override {
        uint32_t grey[256];
        // Multiplying by 0x010101 copies i into red, green and blue, so index 10 becomes
        // 0xFF0A0A0A.
        for (uint32_t i = 0; i < 256; ++i) grey[i] = 0xFF000000 | i * 0x010101;
        screenImage.setPalette(grey);
    }
    // The mount is global state and would outlast the test that made it. This also runs after
    // tests that mounted nothing.
    void TearDown() override { unmountArchive(); }
    TempDir dir;
};

TEST_F(AnimationSets, CompanionGivesAlphaToItsFramesOnly) {
    // Three colour frames, a two-frame companion: frame 2 stays opaque.
    const std::string name =
        dir.file("background.ani",
                 aniFile({solidFrame(3, 2, 10), solidFrame(2, 2, 20), solidFrame(4, 3, 30)}));
    // Indices in the companion are alphas, not colours: 128 puts 0x80 in the top byte of frame 0,
    // and 0 makes frame 1 fully transparent while its colour 0x141414 stays.
    dir.file("background_a.ani", aniFile({solidFrame(3, 2, 128), solidFrame(2, 2, 0)}));

    AnimationSet set;
    ASSERT_TRUE(set.load(name.c_str()));
    ASSERT_EQ(set.frameCount(), 3);
    EXPECT_EQ(set.current(), set.frameAt(2));  // the last frame is current after a load
    EXPECT_EQ(set.frameAt(0)->pixels[0], 0x800A0A0Au);
    EXPECT_EQ(set.frameAt(1)->pixels[0], 0x00141414u);
    EXPECT_EQ(set.frameAt(2)->pixels[0], 0xFF1E1E1Eu);
    EXPECT_TRUE(set.frameAt(0)->hasAlpha);
    EXPECT_FALSE(set.frameAt(2)->hasAlpha);
    // The span list is built for the opaque third frame too, not just for those with a companion.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(set.frameAt(uint16_t(i))->hasSpanList);
}

TEST_F(AnimationSets, FromTheArchive) {
    const std::string zip =
        dir.file("assets.zip",
                 testfiles::buildZip(
                     {{"bartender.ani", aniFile({solidFrame(2, 1, 5), solidFrame(2, 1, 6)})},
                      {"bartender_a.ani", aniFile({solidFrame(2, 1, 9), solidFrame(2, 1, 200)})},
                      {"intro.ani", aniFile({solidFrame(4, 4, 1)})}}));
    ASSERT_TRUE(mountArchive(zip.c_str()));
    AnimationSet bartender, intro;
    ASSERT_TRUE(bartender.load("bartender.ani"));
    ASSERT_TRUE(intro.load("intro.ani"));
    // 200 comes from the companion's second frame, so colour and alpha frames are paired by
    // position; the first one would give 9.
    EXPECT_EQ(bartender.frameAt(1)->pixels[1] >> 24, 200u);
    EXPECT_FALSE(intro.frameAt(0)->hasAlpha);
    EXPECT_FALSE(intro.load("Intro.ani"));
}

TEST_F(AnimationSets, CompanionNames) {
    // Whatever follows the first ".ani" is dropped when the companion name is formed; a
    // name without ".ani" has no companion.
    dir.file("x.ani.bak", aniFile({solidFrame(1, 1, 3)}));
    // Alpha 77 can only come from this companion, since the palette's own alpha is 255.
    dir.file("x_a.ani", aniFile({solidFrame(1, 1, 77)}));
    dir.file("plain", aniFile({solidFrame(1, 1, 3)}));
    // A decoy: if it were picked up for "plain", the alpha below would be 77 instead of 255.
    dir.file("plain_a.ani", aniFile({solidFrame(1, 1, 77)}));
    AnimationSet set;
    ASSERT_TRUE(set.load(dir.path("x.ani.bak").c_str()));
    EXPECT_EQ(set.frameAt(0)->pixels[0] >> 24, 77u);
    ASSERT_TRUE(set.load(dir.path("plain").c_str()));
    EXPECT_EQ(set.frameAt(0)->pixels[0] >> 24, 255u);

    // A long path must survive forming the companion name. No companion exists here, and the load
    // still succeeds.
    const std::string longName = dir.path(std::string(200, 'q') + ".ani");
    dir.file(std::string(200, 'q') + ".ani", aniFile({solidFrame(1, 1, 3)}));
    EXPECT_TRUE(set.load(longName.c_str()));
}

TEST_F(AnimationSets, DamagedFramesAreAppendedUnchanged) {
    Bytes file = aniFile({solidFrame(2, 2, 4)});
    // The count is big-endian, so byte 1 is its low half: 00 01 becomes 00 03 with a single record
    // behind it.
    file[1] = 3;  // claims three frames
    const std::string name = dir.file("broken.ani", file);
    AnimationSet set;
    ASSERT_TRUE(set.load(name.c_str()));
    ASSERT_EQ(set.frameCount(), 3);
    EXPECT_EQ(set.frameAt(0)->width, 2);
    EXPECT_EQ(set.frameAt(1)->width, 16);
    EXPECT_EQ(set.frameAt(2)->pixels[0], 0u);
}

TEST_F(AnimationSets, FailedLoadKeepsTheSet) {
    const std::string name =
        dir.file("one.ani", aniFile({solidFrame(2, 2, 4), solidFrame(1, 1, 4)}));
    AnimationSet set;
    ASSERT_TRUE(set.load(name.c_str()));
    // The set already holds two frames, so a load that cleared it before opening the file would
    // show up in the count.
    EXPECT_FALSE(set.load(dir.path("missing.ani").c_str()));
    EXPECT_EQ(set.frameCount(), 2);
}

TEST_F(AnimationSets, SelectFrameAtAndDraw) {
    AnimationSet set;
    EXPECT_EQ(set.frameAt(0), nullptr);
    set.select(0);
    EXPECT_EQ(set.current(), nullptr);
    screenImage.resize(8, 8);
    set.drawCurrent(0, 0);  // empty: nothing

    Image* blank = set.appendBlankFrame(3, 3);
    EXPECT_FALSE(blank->hasSpanList);
    Image opaque(2, 2);
    opaque.fillPixels(0xFF445566);
    Image* copy = set.appendCopyOfFrame(opaque);
    EXPECT_TRUE(copy->hasSpanList);
    EXPECT_NE(copy, &opaque);
    // The image is stored itself, not copied: current() returns this same pointer, and the test
    // does not delete it.
    Image* third = new Image(1, 1);
    set.appendFrame(third);
    EXPECT_TRUE(third->hasSpanList);
    EXPECT_EQ(set.current(), third);

    // With three frames, 3 and 65535 lie past the end and select frame 0. The cast to uint16_t
    // turns 65536 into 0 and 65537 into 1 before select sees them.
    struct Case {
        uint32_t index;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {65535, 0}, {65536, 0}, {65537, 1}};
    for (const Case& c : cases) {
        set.select(uint16_t(c.index));
        EXPECT_EQ(set.current(), set.frameAt(uint16_t(c.expected))) << c.index;
    }
    set.select(1);
    EXPECT_EQ(set.frameAt(2), third);
    EXPECT_EQ(set.current(), copy);  // frameAt leaves the current frame

    // Arguments are x, y and frame index. The 2 × 2 copy covers columns 5 and 6 of rows 6 and 7,
    // so column 7 of row 7 keeps its 0.
    set.drawFrame(5, 6, 1);
    EXPECT_EQ(screenImage.row(6)[5], 0xFF445566u);
    EXPECT_EQ(screenImage.row(7)[7], 0u);
    set.clear();
    EXPECT_EQ(set.frameCount(), 0);
    EXPECT_EQ(set.current(), nullptr);
}

TEST_F(AnimationSets, ResourceNumberNeverLooksForCompanion) {
    // The font strip is resource 246 when the resources are built in.
    if (!platform::findResource("RCDATA", 246u).found) GTEST_SKIP() << "no built-in resource 246";
    AnimationSet font;
    ASSERT_TRUE(font.load(246u));
    ASSERT_EQ(font.frameCount(), 1);
    EXPECT_EQ(font.frameAt(0)->width, 752);
    EXPECT_EQ(font.frameAt(0)->height, 14);
}

}  // namespace

namespace {

TEST_F(AnimationSets, FrameCountBeyondTheDataGivesBlankFrames) {
    // A few bytes that claim 65535 frames: the first decodes, the rest stay blank 16 × 16.
    Bytes file = aniFile({solidFrame(2, 2, 4)});
    // 65535 is the largest count the 16-bit field can hold, which makes 65534 the last valid
    // index.
    file[0] = file[1] = 0xFF;
    const std::string name = dir.file("claims.ani", file);
    AnimationSet set;
    ASSERT_TRUE(set.load(name.c_str()));
    ASSERT_EQ(set.frameCount(), 65535);
    EXPECT_EQ(set.frameAt(0)->width, 2);
    EXPECT_EQ(set.frameAt(65534)->width, 16);
    EXPECT_TRUE(set.frameAt(65534)->hasAlpha);  // transparent: draws nothing
}

}  // namespace
