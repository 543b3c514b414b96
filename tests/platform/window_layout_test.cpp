// The windowed scale and the full-screen letterbox.
#include <gtest/gtest.h>

#include "platform/window_layout.h"

using namespace zorvik;

namespace {

TEST(WindowLayout, LargestWholeZoomThatFitsWithItsFrame) {
    // The usable area is the desktop less a 30-pixel panel; the frame a usual title bar and
    // border (8 × 32). The window is the 532 × 300 client and its 19-pixel menu bar.
    struct Case {
        int desktopW, desktopH, expected;
    } cases[] = {
        {1366, 768, 2},  {1600, 900, 2},  {1280, 1024, 2}, {1920, 1080, 3},
        {2560, 1440, 4}, {3840, 2160, 6},  // 7× would be 3724 wide: fits, but 2233 high does not
        {1024, 768, 1},  {800, 600, 1},    // never below 1, even when it does not fit
        {0, 0, 1},       {1603, 1080, 2},  // 3× is 1596 wide, one pixel too many with the 8-pixel frame
        {1604, 1080, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::zoomToFit(c.desktopW, c.desktopH - 30, 8, 32, 532, 319), c.expected)
            << c.desktopW << "x" << c.desktopH;
    // Without a frame 3× fills 1596 × 957 exactly.
    EXPECT_EQ(platform::zoomToFit(1596, 957, 0, 0, 532, 319), 3);
    EXPECT_EQ(platform::zoomToFit(1595, 957, 0, 0, 532, 319), 2);
}

// Full screen shows the window's own screen (menu bar over picture and buttons) scaled as
// one: the menu bar as wide as the client and right on top of it, the picture where the
// program put it in its 640 × 480 client, at a whole zoom centred on black.
TEST(WindowLayout, FullScreenScalesMenuPictureAndButtonsAsOne) {
    struct Case {
        int outW, outH;
        bool fill;
        float scale;
        platform::ViewRect screen;
    } cases[] = {
        {1920, 1080, false, 3.0f, {162, 61, 1596, 957}},
        {1366, 768, false, 2.0f, {151, 65, 1064, 638}},
        // Filling keeps the aspect: as high as the display.
        {1920, 1080, true, 1080.0f / 319.0f, {59, 0, 1801, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH << (c.fill ? " fill" : ""));
        const platform::ScreenLayout l =
            platform::screenLayout(c.outW, c.outH, 532, 300, 19, true, c.fill);
        EXPECT_NEAR(l.scale, c.scale, 0.01f);
        EXPECT_NEAR(l.screen.x, c.screen.x, 1);
        EXPECT_NEAR(l.screen.y, c.screen.y, 1);
        EXPECT_NEAR(l.screen.w, c.screen.w, 1);
        EXPECT_NEAR(l.screen.h, c.screen.h, 1);
        // The menu bar: as wide as the client and directly above it.
        EXPECT_EQ(l.menuBar.x, l.client.x);
        EXPECT_EQ(l.menuBar.w, l.client.w);
        EXPECT_EQ(l.menuBar.y + l.menuBar.h, l.client.y);
        EXPECT_NEAR(l.menuBar.h, 19 * l.scale, 1);
        // The program centres the picture in its 640 × 480 client: (54, 90). It lands at
        // the client's top-left, and the button column (x 401, 130 wide) right of it.
        const platform::ViewRect picture = l.map(54, 90, 400, 300);
        EXPECT_EQ(picture.x, l.client.x);
        EXPECT_EQ(picture.y, l.client.y);
        EXPECT_NEAR(picture.w, 400 * l.scale, 1);
        EXPECT_NEAR(picture.h, l.client.h, 1);
        const platform::ViewRect buttons = l.map(54 + 401, 90 + 2, 130, 298);
        EXPECT_NEAR(buttons.x, l.client.x + 401 * l.scale, 1);
        EXPECT_LE(buttons.x + buttons.w, l.client.x + l.client.w);
    }
    // The window at 2× is the same screen, unmoved.
    const platform::ScreenLayout w = platform::screenLayout(1064, 638, 532, 300, 19, false, false);
    EXPECT_EQ(w.screen, (platform::ViewRect{0, 0, 1064, 638}));
    EXPECT_EQ(w.map(0, 0, 400, 300), (platform::ViewRect{0, 38, 800, 600}));
}

TEST(WindowLayout, LetterboxKeepsTheAspectAndCentres) {
    struct Case {
        int outW, outH, w, h;
        platform::ViewRect expected;
    } cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}},  // pillars left and right
        {1280, 1024, 640, 480, {0, 32, 1280, 960}},    // bars above and below
        {0, 0, 640, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto r = platform::letterbox(c.outW, c.outH, c.w, c.h);
        EXPECT_EQ(r.x, c.expected.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.y, c.expected.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.w, c.expected.w) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.h, c.expected.h) << c.outW << "x" << c.outH;
    }
}

}  // namespace
