// The whole program on the headless backend: a closed window ends the loop after the
// pass, and the program returns 0; a window that cannot open ends it with 1.
#include <gtest/gtest.h>

#include "ui/main_window.h"
#include "shell/commands.h"
#include "shell/entry.h"
#include "support/spine_fixture.h"

using namespace zorvik;

namespace {

// Each test is a new run of the program in the same process.
class EntryTest : public SpineTest {};

TEST_F(EntryTest, ClosingTheWindowEndsTheProgramAfterThePass) {
    window->push(platform::WindowEvent::Type::Close);
    EXPECT_EQ(zorvikMain(), 0);
    EXPECT_EQ(window->presentCount, 0u);  // the closing pass presents nothing
    EXPECT_FALSE(window->exists());
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(game, nullptr);
}

TEST_F(EntryTest, AWindowThatCannotOpenEndsTheProgramWithAFailure) {
    window->createFails = true;
    EXPECT_EQ(zorvikMain(), 1);  // returns instead of running unseen
    EXPECT_EQ(mainWindow, nullptr);
    EXPECT_EQ(game, nullptr);
}

}  // namespace
