// Frame nodes placed by hot spot, sprite animation over a range, blinking per pass.
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include "graphics/animation_set.h"
#include "graphics/image.h"

using namespace zorvik;

namespace {

// A set of n 2 × 2 frames, frame i filled with colour 0xFF000000 | i.
void fillSet(AnimationSet& set, int n, int32_t w = 2, int32_t h = 2) {
    for (int i = 0; i < n; ++i) set.appendBlankFrame(w, h)->fillPixels(0xFF000000 | uint32_t(i));
}

TEST(Sprites, AnimationSteps) {
    AnimationSet set;
    fillSet(set, 12);
    Sprite s(&set);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.lastFrame, 11);
    EXPECT_EQ(s.image, set.frameAt(0));
    s.setFrameRange(9, 10);
    s.setTicksPerFrame(5);
    s.setAnimate(true);

    // Frame 9 for 6 ticks, 10 for 6 ticks, then 9 again.
    std::vector<int> seen;
    for (int t = 0; t < 13; ++t) {
        s.animate();
        seen.push_back(s.currentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{9, 9, 9, 9, 9, 10, 10, 10, 10, 10, 10, 9, 9}));
    EXPECT_EQ(s.image, set.frameAt(9));

    Sprite fast(&set);
    fast.setAnimate(true);
    for (int t = 1; t <= 13; ++t) {
        fast.animate();
        EXPECT_EQ(fast.currentFrame(), t % 12);
    }

    Sprite still(&set);
    still.animate();
    EXPECT_EQ(still.currentFrame(), 0);  // not animating
}

TEST(Sprites, FrameRangeKeepsThePlaceInTheCycle) {
    AnimationSet set;
    fillSet(set, 8);
    Sprite s(&set);
    s.setFrameRange(0, 1);
    s.setAnimate(true);
    s.animate();
    ASSERT_EQ(s.currentFrame(), 1);
    s.setFrameRange(3, 4);  // offset 1 fits
    EXPECT_EQ(s.currentFrame(), 4);
    EXPECT_EQ(s.image, set.frameAt(4));
    s.setFrameRange(6, 6);  // offset 1 does not
    EXPECT_EQ(s.currentFrame(), 6);

    s.setTicksPerFrame(3);
    s.setFrameRange(2, 5);
    s.animate();
    s.animate();
    const int32_t counter = s.tickCounter;
    const int32_t frame = s.currentFrame();
    s.setFrameRange(2, 5);  // the same range: nothing restarts
    EXPECT_EQ(s.tickCounter, counter);
    EXPECT_EQ(s.currentFrame(), frame);
}

TEST(Sprites, PlacementByHotSpot) {
    Image img(56, 41);
    img.fillPixels(0xFFFFFFFF);
    Sprite s(&img);
    EXPECT_EQ(s.x, 100.0f);
    EXPECT_EQ(s.z, 100.0f);
    s.setXY(100.7f, 100.2f);
    Image target(200, 200);
    s.target = &target;
    s.draw();
    EXPECT_EQ(target.row(80)[72], 0xFFFFFFFFu);
    EXPECT_EQ(target.row(79)[72], 0u);
    EXPECT_EQ(target.row(80)[71], 0u);

    s.setXY(-0.5f, 0);
    EXPECT_EQ(s.ix, 0);

    // Hidden or expired: nothing drawn; a single-image sprite never changes picture.
    Image other(200, 200);
    s.target = &other;
    s.setXY(100, 100);
    s.visible = false;
    s.draw();
    s.visible = true;
    s.expired = true;
    s.draw();
    for (uint32_t p : other.pixels) ASSERT_EQ(p, 0u);
    s.setAnimate(true);
    s.animate();
    s.animate();
    EXPECT_EQ(s.image, &img);
}

TEST(Sprites, BlinkingCountsDrawingPasses) {
    Image img(1, 1);
    img.fillPixels(0xFFFFFFFF);
    Image target(3, 3);
    Sprite s(&img);
    s.target = &target;
    s.setXY(1, 1);
    s.setBlinkPeriod(3);
    s.setBlink(true);

    // Ticks in between do not matter: only draw calls advance the blink.
    std::string shown;
    for (int pass = 0; pass < 13; ++pass) {
        s.animate();
        s.animate();
        target.fillPixels(0);
        s.draw();
        shown += target.row(1)[1] ? 'o' : '.';
    }
    EXPECT_EQ(shown, "oo...ooo...oo");

    s.setBlink(false);
    target.fillPixels(0);
    s.draw();
    EXPECT_NE(target.row(1)[1], 0u);
    const int32_t counter = s.blinkCounter;
    s.setBlink(true);
    s.draw();
    EXPECT_EQ(s.blinkCounter, counter + 1);  // continues from the stored counter
}

TEST(Sprites, ImageNodeAndEmptySet) {
    Image pic(400, 300);
    pic.fillPixels(0xFF0000FF);
    ImageNode node(&pic);
    EXPECT_EQ(node.kind, 2);
    EXPECT_EQ(node.z, 200.0f);
    Image target(400, 300);
    node.target = &target;
    node.draw();
    for (uint32_t p : target.pixels) ASSERT_EQ(p, 0xFF0000FFu);

    AnimationSet empty;
    Sprite s(&empty);
    EXPECT_EQ(s.image, nullptr);
    s.setAnimate(true);
    s.animate();
    s.draw();
    FrameNode plain(&pic);
    EXPECT_EQ(plain.kind, 0);
    plain.selectFrame(3);  // no set: nothing happens
    EXPECT_EQ(plain.image, &pic);
}

}  // namespace
