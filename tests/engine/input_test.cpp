// Per-tick key edges: presses, held keys, the settle poll after a reset, foreground.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "platform/keyboard.h"
#include "support/spine_fixture.h"

using namespace zorvik;

namespace {

namespace vk = platform::vk;

// Every test begins with the settle poll already spent, so the first poll() in a test reports real
// edges. A test that resets inputState itself has to spend that poll again.
class InputTest : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        inputState.poll();  // the settle poll after the reset
    }
    void poll() { inputState.poll(); }
};

TEST_F(InputTest, HeldSpacePressesOnceAndHoldsThroughout) {
    keys->press(vk::Space);
    // Space stays down for five polls: firePressed reads 1, 0, 0, 0, 0 while fireHeld stays 1.
    // Letting go must not count as a press either.
    for (int tick = 0; tick < 5; ++tick) {
        poll();
        EXPECT_EQ(inputState.firePressed, tick == 0 ? 1 : 0) << tick;
        EXPECT_EQ(inputState.fireHeld, 1) << tick;
    }
    keys->release(vk::Space);
    poll();
    EXPECT_EQ(inputState.fireHeld, 0);
    EXPECT_EQ(inputState.firePressed, 0);
}

TEST_F(InputTest, TapBetweenPollsGivesOnePress) {
    for (int key : {vk::Space, vk::Return}) {
        // The key is up again by the time of the poll, so reading only its current level would
        // miss it. The second poll shows that the tap is used up by the first.
        keys->tap(key);
        poll();
        int pressed = key == vk::Space ? inputState.firePressed : inputState.enterPressed;
        EXPECT_EQ(pressed, 1) << key;
        poll();
        pressed = key == vk::Space ? inputState.firePressed : inputState.enterPressed;
        EXPECT_EQ(pressed, 0) << key;
    }
}

// Left and Up win only when both arrows go down in the same tick. An arrow held from the tick
// before has no edge left, so Right pressed over a held Left still gives +1.
TEST_F(InputTest, ArrowsStepOnceAndOppositeArrowsFavourLeftAndUp) {
    struct Case {
        const char* name;
        std::vector<int> pressFirst;  // pressed (and held) in the tick before
        std::vector<int> pressNow;
        int horizontal, vertical;
    } cases[] = {
        {"right", {}, {vk::Right}, 1, 0},
        {"down", {}, {vk::Down}, 0, 1},
        {"right and left together", {}, {vk::Right, vk::Left}, -1, 0},
        {"down and up together", {}, {vk::Down, vk::Up}, 0, -1},
        {"left while right is held", {vk::Right}, {vk::Left}, -1, 0},
        {"right while left is held", {vk::Left}, {vk::Right}, 1, 0},
        {"held arrow alone", {vk::Up}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh set-up, so no edge from the row before leaks in.
        SetUp();
        for (int k : c.pressFirst) keys->press(k);
        poll();
        for (int k : c.pressNow) keys->press(k);
        // The poll above has used up the edges of pressFirst. With Right held and Left new, this
        // one sees only Left and gives -1.
        poll();
        EXPECT_EQ(inputState.horizontalPress, c.horizontal) << c.name;
        EXPECT_EQ(inputState.verticalPress, c.vertical) << c.name;
        poll();  // still held: no new step
        EXPECT_EQ(inputState.horizontalPress, 0) << c.name;
        EXPECT_EQ(inputState.verticalPress, 0) << c.name;
        keys->releaseAll();
    }
}

TEST_F(InputTest, BackgroundKeepsTheLastValuesAndAHeldKeyGivesNoNewPress) {
    keys->press(vk::Space);
    poll();
    ASSERT_EQ(inputState.firePressed, 1);

    appState.foreground = false;
    uint32_t readsBefore = keys->reads(vk::Space);
    poll();
    poll();
    EXPECT_EQ(inputState.firePressed, 1);            // the press of the last poll stays set
    EXPECT_EQ(keys->reads(vk::Space), readsBefore);  // the keys are not even read

    // Space was down all the while, so coming back clears the stale press without making a new
    // one.
    appState.foreground = true;
    poll();
    EXPECT_EQ(inputState.firePressed, 0);
    EXPECT_EQ(inputState.fireHeld, 1);
}

TEST_F(InputTest, ResetForgetsEarlierTapsAndSeesAHeldKeyAgain) {
    keys->tap(vk::Return);
    keys->press(vk::Space);
    // Space is still down after the reset and so counts as newly pressed once the settle poll is
    // over. Return is already up, and its tap must not survive.
    inputState.reset();
    poll();  // settles: sees nothing
    EXPECT_EQ(inputState.firePressed, 0);
    EXPECT_EQ(inputState.fireHeld, 0);
    EXPECT_EQ(inputState.enterPressed, 0);
    poll();  // the held key goes down again; the tap is forgotten
    EXPECT_EQ(inputState.firePressed, 1);
    EXPECT_EQ(inputState.enterPressed, 0);
}

}  // namespace
