// The bartender's moves over the grid and his actions at the bar and the booth.
#include <gtest/gtest.h>

#include "engine/sprite.h"
#include "game/bartender.h"
#include "game_fixture.h"

using namespace zorvik;

namespace {

using Pose = BartenderPosition::Pose;

// One call of move(): the starting cell and pose, the signs of the two presses, and the cell
// expected afterwards.
struct MoveCase {
    const char* what;
    int32_t column, row;
    Pose pose;
    int32_t horizontal, vertical;
    int32_t toColumn, toRow;
};

// Row 0 holds the bar at column 0 and the booth at column 1; row 1 holds tables 0 to 2. Changing
// rows is possible only from column 0. The two diagonal cases need the vertical step judged while
// the column is still 0: with the sideways step taken first, bar right and down would stop at the
// booth. Active blocks moves only at the booth, and Refill only at the bar.
const MoveCase kMoves[] = {
    {"bar right to the booth", 0, 0, Pose::Idle, +1, 0, 1, 0},
    {"bar down to table 0", 0, 0, Pose::Idle, 0, +1, 0, 1},
    {"bar right and down at once to table 1", 0, 0, Pose::Idle, +1, +1, 1, 1},
    {"bar left and up stay inside the grid", 0, 0, Pose::Idle, -1, -1, 0, 0},
    {"table 0 up and right at once to the booth", 0, 1, Pose::Idle, +1, -1, 1, 0},
    {"table 0 left does nothing", 0, 1, Pose::Idle, -1, 0, 0, 1},
    {"table 0 up to the bar", 0, 1, Pose::Idle, 0, -1, 0, 0},
    {"table 1 up does nothing", 1, 1, Pose::Idle, 0, -1, 1, 1},
    {"table 1 left", 1, 1, Pose::Idle, -1, 0, 0, 1},
    {"table 1 right", 1, 1, Pose::Idle, +1, 0, 2, 1},
    {"table 2 right and up do nothing", 2, 1, Pose::Idle, +1, -1, 2, 1},
    {"table 2 left", 2, 1, Pose::Idle, -1, 0, 1, 1},
    {"booth left to the bar", 1, 0, Pose::Idle, -1, 0, 0, 0},
    {"booth right never reaches row 0 column 2", 1, 0, Pose::Idle, +1, 0, 1, 0},
    {"booth down is blocked", 1, 0, Pose::Idle, 0, +1, 1, 0},
    {"booth while playing blocks every move", 1, 0, Pose::Active, -1, 0, 1, 0},
    {"booth while refilling elsewhere lets him leave", 1, 0, Pose::Refill, -1, 0, 0, 0},
    {"bar while refilling blocks right", 0, 0, Pose::Refill, +1, 0, 0, 0},
    {"bar while refilling blocks down", 0, 0, Pose::Refill, 0, +1, 0, 0},
    {"bar with Space held still moves", 0, 0, Pose::Active, +1, 0, 1, 0},
    {"table 1 serving still moves", 1, 1, Pose::Active, +1, 0, 2, 1},
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, OneStepWithinGridAndPose) {
    const MoveCase& c = GetParam();
    InputState input;
    input.horizontalPress = c.horizontal;
    input.verticalPress = c.vertical;
    BartenderPosition position(&input);
    position.column = c.column;
    position.row = c.row;
    position.move(c.pose);
    // Starts outside the grid, so the checks fail if cell() leaves either value unwritten.
    int32_t column = -1, row = -1;
    position.cell(column, row);
    EXPECT_EQ(column, c.toColumn) << c.what;
    EXPECT_EQ(row, c.toRow) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Grid, Moves, ::testing::ValuesIn(kMoves));

// Searches outward from the bar: each cell marked as seen is tried with all eight press directions
// and all three poses, and every cell that results is marked too.
TEST(BartenderPosition, NoSequenceOfPressesReachesTheHiddenCell) {
    InputState input;
    BartenderPosition position(&input);
    const int32_t presses[][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                  {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    // Every cell reachable from the bar, under every pose.
    bool seen[2][3] = {};
    seen[0][0] = true;
    // Six rounds are enough for six cells: a round that finds nothing new ends the spread, and at
    // most five cells can be added to the bar.
    for (int round = 0; round < 6; ++round) {
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (!seen[r][c]) continue;
                for (auto& p : presses) {
                    for (Pose pose : {Pose::Idle, Pose::Active, Pose::Refill}) {
                        position.column = c;
                        position.row = r;
                        input.horizontalPress = p[0];
                        input.verticalPress = p[1];
                        position.move(pose);
                        // These bounds are checked before the position is used as an index. A
                        // failed ASSERT leaves the test, so seen is never written out of range.
                        ASSERT_GE(position.column, 0);
                        ASSERT_LE(position.column, 2);
                        ASSERT_GE(position.row, 0);
                        ASSERT_LE(position.row, 1);
                        seen[position.row][position.column] = true;
                    }
                }
            }
        }
    }
    EXPECT_FALSE(seen[0][2]);
    // Shows that the search did get as far as column 2, so the hidden cell was not missed merely
    // because the search stopped early.
    EXPECT_TRUE(seen[1][2]);
}

TEST_F(GameTest, RefillWithFullTrayDoesNothing) {
    pressSpace();
    rig->bartenderStep();
    EXPECT_EQ(view().drinks, 10);
    // No countdown starts, so a press with a full tray does not hold him at the bar.
    EXPECT_EQ(view().actionCountdown, 0);
    EXPECT_EQ(game->scenes().bartenderSprite->firstFrame, 4);  // the idle pose with the crate
}

TEST_F(GameTest, RefillFillsAtOnceThenKeepsHimBentForTwentyTicks) {
    state().drinks = 3;
    pressSpace();
    rig->bartenderStep();
    // The counter takes its value from the drinks here, so the 10 below means the tray went from 3
    // to full in a single step.
    scenes().trayCounter->set(view().drinks);
    EXPECT_EQ(game->scenes().trayCounter->get(), 10);
    EXPECT_EQ(view().actionCountdown, 20);
    // Odd ticks try Right and even ticks try Down, the two ways out of the bar. Both must fail
    // through tick 20, the step that uses up the countdown.
    for (int tick = 1; tick <= 20; ++tick) {
        clearKeys();
        inputState.horizontalPress = (tick % 2) ? +1 : 0;
        inputState.verticalPress = (tick % 2) ? 0 : +1;
        rig->bartenderStep();
        EXPECT_EQ(view().column, 0) << "tick " << tick;
        EXPECT_EQ(view().row, 0) << "tick " << tick;
        EXPECT_EQ(game->scenes().bartenderSprite->firstFrame, 5) << "tick " << tick;
    }
    // The countdown is over: the next press moves him.
    clearKeys();
    inputState.horizontalPress = +1;
    // Step 21 is the first that may move him. Together with the loop above, this pins the length
    // of the block to exactly 20 steps.
    rig->bartenderStep();
    EXPECT_EQ(view().column, 1);
}

TEST_F(GameTest, SpaceHeldAtTheBarAfterRefillShowsTheIdlePose) {
    state().drinks = 0;
    pressSpace();
    rig->bartenderStep();
    // Uses up the 20 ticks of the refill. The press is cleared each time so that it counts only
    // for the first step.
    for (int tick = 0; tick < 20; ++tick) {
        inputState.firePressed = 0;
        rig->bartenderStep();
    }
    inputState.firePressed = 0;
    // Held without a new press: he must not bend down again, so the range starts at frame 4 and
    // not at 5, the refill picture.
    inputState.fireHeld = 1;
    rig->bartenderStep();
    EXPECT_EQ(game->scenes().bartenderSprite->firstFrame, 4);
}

TEST_F(GameTest, MusicKeepsHimAtTheTurntablesForTheActionAndHidesTheSpeakersAfter) {
    placeBartender(1, 0);
    pressSpace();
    rig->bartenderStep();
    EXPECT_EQ(view().actionCountdown, 10);
    EXPECT_TRUE(game->scenes().speakersOverlay->visible);
    EXPECT_TRUE(game->scenes().speakersOverlay->blinking);
    // Left is pressed on every one of the ten ticks and ignored each time. The speakers have to be
    // hidden by the end of the tenth step, not one step later.
    for (int tick = 1; tick <= 10; ++tick) {
        clearKeys();
        inputState.horizontalPress = -1;
        rig->bartenderStep();
        EXPECT_EQ(view().column, 1) << "tick " << tick;
    }
    EXPECT_FALSE(game->scenes().speakersOverlay->visible);
    EXPECT_FALSE(game->scenes().speakersOverlay->blinking);
    clearKeys();
    inputState.horizontalPress = -1;
    // With the countdown at its end, the same press that was ignored above takes him from the
    // booth to the bar.
    rig->bartenderStep();
    EXPECT_EQ(view().column, 0);
}

TEST_F(GameTest, CrateAndBoothLoopFollowTheCellTheTickStartsFrom) {
    auto* audio = backend->audio;
    // Counts the starts of the booth loop since the last clearEvents(), so each phase of the test
    // has to clear the events before it counts.
    auto boothPlays = [&] {
        int n = 0;
        for (const auto& e : audio->events)
            if (e.kind == platform::headless::AudioEvent::Kind::SimplePlay && e.resource == 421)
                ++n;
        return n;
    };
    // Up and Right at table 0 reach the booth in one tick; the loop starts in the next.
    placeBartender(0, 1);
    inputState.horizontalPress = +1;
    inputState.verticalPress = -1;
    audio->clearEvents();
    // This step starts at table 0 and ends at the booth. Crate and loop are decided by the
    // starting cell, so neither reacts yet.
    rig->bartenderStep();
    EXPECT_EQ(view().column, 1);
    EXPECT_EQ(view().row, 0);
    EXPECT_FALSE(game->scenes().crateSprite->visible);
    EXPECT_EQ(boothPlays(), 0);
    clearKeys();
    // He now starts the step at the booth, so the crate appears and the loop is started exactly
    // once.
    rig->bartenderStep();
    EXPECT_TRUE(game->scenes().crateSprite->visible);
    EXPECT_EQ(boothPlays(), 1);
    // Leaving for the bar: that tick still starts at the booth; the crate hides and the
    // loop stops in the next one.
    inputState.horizontalPress = -1;
    // Drops the start recorded above, so only events from leaving are looked at.
    audio->clearEvents();
    rig->bartenderStep();
    EXPECT_TRUE(game->scenes().crateSprite->visible);
    bool stopped = false;
    for (const auto& e : audio->events)
        stopped |= e.kind == platform::headless::AudioEvent::Kind::SimpleStop;
    EXPECT_FALSE(stopped);
    // Without this the Left press would stay set. No move is wanted in the step that starts at the
    // bar.
    clearKeys();
    rig->bartenderStep();
    EXPECT_FALSE(game->scenes().crateSprite->visible);
    // Cleared so that the scan below gives its own answer. The events are not cleared in between,
    // but the check above found no stop among them, so one found now comes from the last step.
    stopped = false;
    for (const auto& e : audio->events)
        stopped |= e.kind == platform::headless::AudioEvent::Kind::SimpleStop;
    EXPECT_TRUE(stopped);
}

}  // namespace
