// The button column: layout, multi-line style, captions, look-up by handle, moving.
#include <gtest/gtest.h>

#include <string>

#include "button_layout.h"
#include "support/spine_fixture.h"
#include "ui/button_bar.h"

using namespace zorvik;

namespace {

// Fills a button bar, has it create its buttons in the fixture's window and compares what the
// window recorded with the layout. The order of calls matters: the column is set first, then
// buttons are added, and createButtons gives them windows, whose handles serve for look-up by
// command. Position, height and the multi-line style are settled by then; later calls change the
// caption or shift the column.
class ButtonBarTest : public SpineTest {};

TEST_F(ButtonBarTest, SevenButtonsFillTheColumnFromTwoToThreeHundred) {
    ButtonBar bar;
    layOutColumn(bar);
    EXPECT_EQ(bar.barWidth(), 132);
    bar.createButtons(window);
    ASSERT_EQ(window->buttons.size(), 7u);
    int expectedTop = 2;
    size_t i = 0;
    // The bar's list and the window's buttons are walked in step, so this also checks that windows
    // are created in the order of the list.
    for (SceneNode* n = bar.first(); n; n = bar.next(), ++i) {
        auto* b = static_cast<BarButton*>(n);
        const auto& shown = window->buttons[i];
        EXPECT_EQ(shown.x, 401) << i;
        EXPECT_EQ(shown.y, expectedTop) << i;
        EXPECT_EQ(shown.width, 130) << i;
        EXPECT_EQ(shown.height, kColumn[i].height) << i;
        // The two tall buttons and the filler wrap their text.
        EXPECT_EQ(shown.multiline, kColumn[i].height > 45) << i;
        EXPECT_EQ(b->multiline, kColumn[i].height > 45) << i;
        EXPECT_EQ(b->command, kColumn[i].command) << i;
        // Buttons touch without a gap. Seven heights adding up to 298 take the top from 2 to 300.
        expectedTop += kColumn[i].height;
    }
    EXPECT_EQ(expectedTop, 300);
}

TEST_F(ButtonBarTest, CaptionsLongerThanFortyNineCharactersAreReplaced) {
    // 49 characters is the longest caption kept, 50 the shortest one replaced.
    const std::string fits(49, 'x'), tooLong(50, 'x');
    BarButton a(fits.c_str(), 1), b(tooLong.c_str(), 2), c(nullptr, 3);
    EXPECT_EQ(std::string(a.caption()), fits);
    EXPECT_EQ(std::string(b.caption()), "caption to long");
    EXPECT_EQ(std::string(c.caption()), "");
}

TEST_F(ButtonBarTest, LineFeedMakesMultiLineAtCreationOnly) {
    ButtonBar bar;
    // Needed before addButton, which does not take a button while the bar has no column.
    bar.setColumn(401, 2, 130);
    auto* plain = new BarButton("[key]", 1);
    auto* split = new BarButton("two\nlines", 2);
    bar.addButton(plain, 38);
    bar.addButton(split, 38);
    bar.createButtons(window);
    EXPECT_FALSE(window->button(plain->buttonWindow)->multiline);
    EXPECT_TRUE(window->button(split->buttonWindow)->multiline);
    // A text set later shows, but the style stays as created.
    plain->setCaption("now\ntwo lines");
    EXPECT_EQ(window->button(plain->buttonWindow)->caption, "now\ntwo lines");
    EXPECT_FALSE(window->button(plain->buttonWindow)->multiline);
}

TEST_F(ButtonBarTest, ButtonAddedBeforeTheColumnIsNotTaken) {
    ButtonBar bar;
    BarButton loose("[x]", 5);
    loose.refCount = 1;  // the test owns it; the bar must not take a reference
    bar.addButton(&loose, 40);
    EXPECT_EQ(bar.size(), 0);
    EXPECT_EQ(loose.refCount, 1);
    // The 40 passed to addButton must not be stored either.
    EXPECT_EQ(loose.height, 30);
}

TEST_F(ButtonBarTest, CommandForFindsOnlyButtonWindows) {
    ButtonBar bar;
    layOutColumn(bar);
    EXPECT_EQ(bar.commandFor(1), 0u);  // nothing created yet
    bar.createButtons(window);
    // Handles follow the order of creation, starting at 1, so handle 1 is the top button and 7 the
    // filler.
    EXPECT_EQ(bar.commandFor(1), 40002u);
    EXPECT_EQ(bar.commandFor(6), 40031u);
    EXPECT_EQ(bar.commandFor(7), 0u);  // the blank filler
    EXPECT_EQ(bar.commandFor(0), 0u);
    EXPECT_EQ(bar.commandFor(99), 0u);  // not a button
}

TEST_F(ButtonBarTest, MoveAllOffsetsFromTheLayoutPosition) {
    ButtonBar bar;
    layOutColumn(bar);
    bar.createButtons(window);
    bar.moveAll(54, 90);
    bar.moveAll(54, 90);  // offsets do not add up
    // Two equal calls give 455 and not 509, since the offset is added to the layout position and
    // not to the current one.
    EXPECT_EQ(window->buttons[0].x, 401 + 54);
    EXPECT_EQ(window->buttons[0].y, 2 + 90);
    bar.moveAll(0, 0);
    // An offset of zero brings the column back. The last button then starts at 252 and, being 48
    // high, ends at 300.
    EXPECT_EQ(window->buttons[6].x, 401);
    EXPECT_EQ(window->buttons[6].y, 252);
}

}  // namespace
