// The main window on the headless backend: command handling, closing, foreground, the
// full-screen states and where the picture and the buttons go.
#include <gtest/gtest.h>

#include <memory>

#include "button_layout.h"
#include "engine/input.h"
#include "graphics/image.h"
#include "support/spine_fixture.h"
#include "ui/main_window.h"

using namespace zorvik;

namespace {

using Type = platform::WindowEvent::Type;

// Two windows are in play: win is the object under test, while window is the headless one beneath
// it, where events are pushed and results read.
class MainWindowTest : public SpineTest {
protected:
    // Menu, picture size and buttons are all set before create(), which fixes the client area; a
    // size given later has no effect.
    void SetUp() override {
        SpineTest::SetUp();
        win = std::make_unique<MainWindow>("Zorvik");
        win->setMenuResource(128);
        win->setPictureSize(400, 300);
        layOutColumn(win->buttonBar);
        win->create();
    }
    // One turn of the program. Events are only noted by the pump and the switch to or from full
    // screen follows in present, so most tests need both halves.
    void pass() {
        win->pumpMessages();
        win->present();
    }
    std::unique_ptr<MainWindow> win;
};

TEST_F(MainWindowTest, CreatesTheClientAreaTheMenuAndTheButtons) {
    // The width is 400 for the picture plus 132 for the column, which starts at 401 and is 130
    // wide, leaving one pixel free on either side. The row heights add up to 298, which with the
    // top at 2 gives the 300 of the picture.
    EXPECT_EQ(win->clientWidth, 532);
    EXPECT_EQ(win->clientHeight, 300);
    EXPECT_EQ(window->options.clientWidth, 532);
    EXPECT_EQ(window->options.clientHeight, 300);
    EXPECT_EQ(window->options.title, "Zorvik");
    EXPECT_EQ(window->buttons.size(), 7u);
    ASSERT_NE(window->menu(), nullptr);
    EXPECT_NE(window->menu()->findById(40034), nullptr);
    // Set-up after the window exists changes nothing.
    win->setPictureSize(10, 10);
    EXPECT_EQ(screenImage.width, 400);
}

TEST_F(MainWindowTest, LastCommandBeforeTheTakeWinsAndTheFillerGivesZero) {
    // In a click the last number is the button's place in the column, counted from 1: 1 gives
    // 40002, 2 gives 40030, and 7 is the filler with command 0. In a menu event the command itself
    // comes in the middle.
    struct Case {
        const char* name;
        std::vector<platform::WindowEvent> events;
        uint16_t taken;
    } cases[] = {
        {"none", {}, 0},
        {"menu item", {{Type::MenuCommand, 40001, 0}}, 40001},
        {"button", {{Type::ButtonClick, 0, 1}}, 40002},
        {"two clicks: the second", {{Type::ButtonClick, 0, 1}, {Type::ButtonClick, 0, 2}}, 40030},
        {"menu then button", {{Type::MenuCommand, 40024, 0}, {Type::ButtonClick, 0, 3}}, 40007},
        {"button then filler", {{Type::ButtonClick, 0, 1}, {Type::ButtonClick, 0, 7}}, 0},
    };
    for (const Case& c : cases) {
        for (const auto& e : c.events) window->push(e);
        // All events of a case go through a single pump, so a later command overwrites an earlier
        // one. The filler does so too, which is why its click turns a waiting 40002 into 0.
        win->pumpMessages();
        EXPECT_EQ(win->takeCommand(), c.taken) << c.name;
        EXPECT_EQ(win->takeCommand(), 0) << c.name << ": taking clears it";
    }
}

TEST_F(MainWindowTest, CloseQuitsAndLaterPresentsDoNothing) {
    window->push(Type::Close);
    pass();
    EXPECT_TRUE(win->isQuitting());
    // Read after the close has been handled, so any further present would show as a difference.
    uint64_t presented = window->presentCount;
    win->present();
    EXPECT_EQ(window->presentCount, presented);
}

TEST_F(MainWindowTest, PumpTellsTheInputWhetherItIsForeground) {
    // No event is pushed here: the pump asks the window for its state each time and copies the
    // answer into appState.
    window->foreground = false;
    win->pumpMessages();
    EXPECT_FALSE(appState.foreground);
    window->foreground = true;
    win->pumpMessages();
    EXPECT_TRUE(appState.foreground);
}

TEST_F(MainWindowTest, PresentShowsTheScreenImageAtTheOrigin) {
    screenImage.pixels[0] = 0xFF112233;
    // The first and the last pixel together show that the whole image arrives, with no shift and
    // no cut.
    screenImage.pixels[400 * 300 - 1] = 0xFF445566;
    pass();
    const auto* f = window->lastFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 400);
    EXPECT_EQ(f->height, 300);
    EXPECT_EQ(f->x, 0);
    EXPECT_EQ(f->y, 0);
    EXPECT_EQ(f->pixels.front(), 0xFF112233u);
    EXPECT_EQ(f->pixels.back(), 0xFF445566u);
}

TEST_F(MainWindowTest, MaximiseCentresPictureAndButtonsAndTogglesBack) {
    window->push(Type::MaximiseToggle);
    win->pumpMessages();
    EXPECT_TRUE(win->fullScreenWanted);
    EXPECT_FALSE(win->fullScreenActive);  // the switch happens in present
    win->present();
    EXPECT_TRUE(win->fullScreenActive);
    EXPECT_TRUE(window->fullScreen());
    // 640 × 480: ((640 − 400 − 132) / 2, (480 − 300) / 2).
    EXPECT_EQ(window->lastFrame()->x, 54);
    EXPECT_EQ(window->lastFrame()->y, 90);
    // The buttons move by the same offset as the picture, here to 455 and 92, so the column stays
    // beside it.
    EXPECT_EQ(window->buttons[0].x, 401 + 54);
    EXPECT_EQ(window->buttons[0].y, 2 + 90);

    window->push(Type::MaximiseToggle);
    pass();
    EXPECT_FALSE(win->fullScreenActive);
    EXPECT_FALSE(window->fullScreen());
    EXPECT_EQ(window->lastFrame()->x, 0);
    EXPECT_EQ(window->buttons[0].x, 401);
    EXPECT_EQ(window->buttons[0].y, 2);
}

TEST_F(MainWindowTest, FailedSwitchIsRetriedUntilToggledBack) {
    // A failed switch leaves the wish standing, so the next present tries again without another
    // event.
    window->fullScreenFails = true;
    window->push(Type::MaximiseToggle);
    pass();
    EXPECT_FALSE(win->fullScreenActive);
    window->fullScreenFails = false;
    pass();
    EXPECT_TRUE(win->fullScreenActive);

    window->push(Type::MaximiseToggle);
    pass();
    window->fullScreenFails = true;
    window->push(Type::MaximiseToggle);
    pass();
    // This second toggle withdraws the wish while the switch is still failing, so once switching
    // works again nothing may happen.
    window->push(Type::MaximiseToggle);  // the player gives up
    pass();
    window->fullScreenFails = false;
    pass();
    EXPECT_FALSE(win->fullScreenActive);
}

TEST_F(MainWindowTest, MinimiseRemembersFullScreenAndRestoreResumesIt) {
    window->push(Type::MaximiseToggle);
    pass();
    ASSERT_TRUE(win->fullScreenActive);
    window->push(Type::Minimised);
    pass();
    EXPECT_FALSE(win->fullScreenActive);
    EXPECT_FALSE(window->fullScreen());
    window->push(Type::Restored);
    pass();
    EXPECT_TRUE(win->fullScreenActive);
    EXPECT_TRUE(window->fullScreen());

    // Minimised in a window: restoring stays in a window.
    window->push(Type::MaximiseToggle);
    // Back in a window first. The earlier minimise from full screen must not be remembered any
    // longer, or the restore below would switch again.
    pass();
    window->push(Type::Minimised);
    window->push(Type::Restored);
    pass();
    EXPECT_FALSE(win->fullScreenActive);
}

TEST_F(MainWindowTest, SwitchingAwayLeavesFullScreenUntilTheWindowIsBack) {
    window->push(Type::MaximiseToggle);
    pass();
    ASSERT_TRUE(win->fullScreenActive);
    window->push(Type::Deactivated);
    pass();
    EXPECT_FALSE(win->fullScreenActive);
    // The wish is dropped as well while the window is away; left standing, it would make the next
    // present switch back at once, as after a failed switch.
    EXPECT_FALSE(win->fullScreenWanted);
    EXPECT_EQ(window->buttons[0].x, 401);
    window->push(Type::Activated);
    pass();
    EXPECT_TRUE(win->fullScreenActive);  // back in full screen with the focus
    // A window that lost the focus in a window stays one.
    window->push(Type::MaximiseToggle);
    pass();
    ASSERT_FALSE(win->fullScreenActive);
    window->push(Type::Deactivated);
    window->push(Type::Activated);
    pass();
    EXPECT_FALSE(win->fullScreenActive);
}

TEST_F(MainWindowTest, QuitLeavesFullScreen) {
    window->push(Type::MaximiseToggle);
    pass();
    // No present follows, and presents do nothing after quitting, so quit itself has to leave full
    // screen.
    win->quit();
    EXPECT_TRUE(win->isQuitting());
    EXPECT_FALSE(window->fullScreen());
}

// This test uses no fixture and installs its own services. Neither the menu nor the icon number
// exists, and create() must carry on without them.
TEST(MainWindowResources, MissingMenuStillOpensTheWindow) {
    auto& b = platform::headless::installServices();
    MainWindow win("Zorvik");
    win.setMenuResource(999);
    win.setIconResource(998);
    win.setPictureSize(400, 300);
    win.create();
    EXPECT_TRUE(b.window->exists());
    EXPECT_EQ(b.window->menu(), nullptr);
}

}  // namespace
