// The real SDL window without a screen (the dummy video driver and the software
// renderer): the picture lands where it should, the button column is drawn, full screen
// letterboxes the 640 × 480 screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_window.h"
#include "platform/window.h"

using namespace zorvik;

namespace {

using platform::sdl::SdlWindow;

class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ready = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        platform::parseMenuTemplate("POPUP \"Game\"\nMENUITEM \"New\" 1\nEND\n", menu);
        platform::WindowOptions options;
        options.title = "test";
        options.clientWidth = 532;
        options.clientHeight = 300;
        options.menuTemplate = &menu;
        ASSERT_TRUE(window.create(options));
        picture.assign(400 * 300, 0xFF2040C0);
    }
    uint32_t at(int x, int y) const { return captured[size_t(y) * size_t(w) + size_t(x)]; }

    static bool ready;
    platform::Menu menu;
    SdlWindow window{platform::sdl::RendererChoice::Software};
    std::vector<uint32_t> picture;
    std::vector<uint32_t> captured;
    int w = 0, h = 0;
};
bool SdlWindowTest::ready = false;

TEST_F(SdlWindowTest, DrawsPictureMenuAndButtons) {
    EXPECT_FALSE(window.acceleratedRenderer());
    window.createButton("Rules", 401, 2, 130, 38, false);
    window.present(picture.data(), 400, 300, 0, 0);
    ASSERT_TRUE(window.capture(captured, w, h));
    int s = window.windowScale();
    ASSERT_EQ(w, 532 * s);
    ASSERT_EQ(h, (300 + SdlWindow::kMenuBarHeight) * s);
    const int top = SdlWindow::kMenuBarHeight * s;
    // The picture at the client origin, below the menu bar, pixel for pixel.
    EXPECT_EQ(at(0, top) & 0xFFFFFF, 0x2040C0u);
    EXPECT_EQ(at(399 * s, top + 299 * s) & 0xFFFFFF, 0x2040C0u);
    EXPECT_NE(at(0, 0) & 0xFFFFFF, 0x2040C0u);  // the menu bar covers the top
    // The button face beside it; the strip between them stays black.
    EXPECT_EQ(at(400 * s, top + 20 * s) & 0xFFFFFF, 0u);
    EXPECT_NE(at(460 * s, top + 20 * s) & 0xFFFFFF, 0u);
    EXPECT_EQ(at(460 * s, top + 200 * s) & 0xFFFFFF, 0u);  // no button there
}

TEST_F(SdlWindowTest, FullScreenShowsTheLogicalScreenLetterboxed) {
    ASSERT_TRUE(window.setFullScreen(true));
    int cw = 0, ch = 0;
    window.clientSize(cw, ch);
    EXPECT_EQ(cw, 640);
    EXPECT_EQ(ch, 480);
    window.present(picture.data(), 400, 300, 54, 90);
    ASSERT_TRUE(window.capture(captured, w, h));
    auto v = window.view();
    EXPECT_GT(v.w, 0);
    // The picture's centre is where 54 + 200, 90 + 150 of the logical screen lands.
    int px = int(window.toScreenX(254));
    int py = int(window.toScreenY(240));
    EXPECT_EQ(at(px, py) & 0xFFFFFF, 0x2040C0u);
    ASSERT_TRUE(window.setFullScreen(false));
    window.clientSize(cw, ch);
    EXPECT_EQ(cw, 532);
}

TEST_F(SdlWindowTest, ModalFrameKeepsTheLastPictureAndHoldsBackAClose) {
    window.present(picture.data(), 400, 300, 0, 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    bool overlayDrawn = false;
    window.modalFrame([&] { overlayDrawn = true; });
    EXPECT_TRUE(overlayDrawn);
    // A present from inside a dialog only refreshes the picture.
    window.modalFrame([&] { window.present(picture.data(), 400, 300, 0, 0); });
    platform::WindowEvent e;
    ASSERT_TRUE(window.pollEvent(e));
    EXPECT_EQ(e.type, platform::WindowEvent::Type::Close);
}

TEST_F(SdlWindowTest, EventsArriveEveryPassWhileThePictureStandsStill) {
    // An unchanged picture is not drawn again; the events must still be taken every pass.
    platform::WindowEvent e;
    for (int pass = 0; pass < 10; ++pass) {
        while (window.pollEvent(e)) {}
        window.present(picture.data(), 400, 300, 0, 0);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    ASSERT_TRUE(window.pollEvent(e));
    EXPECT_EQ(e.type, platform::WindowEvent::Type::Close);
}

TEST_F(SdlWindowTest, MinimiseComesBeforeItsFocusLossAndOnlyItRestores) {
    // A minimise also takes the focus; the main window must see the minimise first to
    // remember full screen. A restore that follows no minimise (the undone maximise) is no
    // Restored.
    using Type = platform::WindowEvent::Type;
    auto send = [&](uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window.sdlWindow());
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    platform::WindowEvent e;
    while (window.pollEvent(e)) {}
    window.present(picture.data(), 400, 300, 0, 0);
    send(SDL_WINDOWEVENT_RESTORED);
    send(SDL_WINDOWEVENT_FOCUS_LOST);
    send(SDL_WINDOWEVENT_MINIMIZED);
    send(SDL_WINDOWEVENT_RESTORED);
    std::vector<Type> got;
    while (window.pollEvent(e)) got.push_back(e.type);
    EXPECT_EQ(got, (std::vector<Type>{Type::Minimised, Type::Deactivated, Type::Restored}));
}

}  // namespace
