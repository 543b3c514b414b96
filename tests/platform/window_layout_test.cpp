// The windowed scale and the full-screen letterbox.
#include <gtest/gtest.h>

#include "platform/window_layout.h"

using namespace zorvik;

namespace {

TEST(WindowLayout, LargestWholeScaleInTwoThirdsOfTheDesktop) {
    struct Case {
        int desktopW, desktopH, expected;
    } cases[] = {
        {1024, 768, 1}, {1920, 1080, 2}, {2560, 1440, 3}, {3840, 2160, 4},
        {640, 480, 1},  {0, 0, 1},       {5120, 1080, 2},  // the short side decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::windowScaleFor(c.desktopW, c.desktopH, 532, 319), c.expected)
            << c.desktopW << "x" << c.desktopH;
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
