// The game object as built, the round and game flow, and the boxes.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/text_node.h"
#include "game/boxes.h"
#include "game_fixture.h"
#include "graphics/animation_set.h"
#include "graphics/image.h"

using namespace zorvik;

namespace {

TEST_F(GameTest, BuildsEveryAssetFromTheEmbeddedResources) {
    EXPECT_EQ(game->assets().backgroundSet.frameCount(), 3);
    EXPECT_EQ(game->assets().numbersSet.frameCount(), 10);
    EXPECT_EQ(game->assets().titleSet.frameCount(), 1);
    EXPECT_EQ(game->assets().bartenderSet.frameCount(), 8);
    EXPECT_EQ(game->assets().guestSet.frameCount(), 8);
    EXPECT_EQ(game->assets().dancerSet.frameCount(), 12);
    EXPECT_EQ(game->assets().miscSet.frameCount(), 9);
    EXPECT_EQ(game->assets().bubbleSet.frameCount(), 8);
    // The picture has the same size as the screen image that the fixture sets up, 400 by 300.
    EXPECT_EQ(game->assets().backgroundSet.frameAt(2)->width, 400);
    EXPECT_EQ(game->assets().backgroundSet.frameAt(2)->height, 300);
    EXPECT_EQ(game->assets().numbersSet.frameAt(0)->width, 24);
}

TEST_F(GameTest, BubblesAreMirroredCopiesFadedOnce) {
    // Frame 4 serves as the reference after its own fading. A bubble copied from it and faded a
    // second time would differ in its pixels and fail the comparison.
    const Image& faded = *assets().miscSet.frameAt(4);
    for (uint16_t i = 0; i < 8; ++i) {
        const Image& bubble = *assets().bubbleSet.frameAt(i);
        // The sizes are asserted first because the loops below index both images by the bubble's
        // width and height.
        ASSERT_EQ(bubble.width, faded.width);
        ASSERT_EQ(bubble.height, faded.height);
        const bool mirrored = i == 2 || i == 3 || i == 6 || i == 7;
        for (int32_t y = 0; y < bubble.height; ++y) {
            for (int32_t x = 0; x < bubble.width; ++x) {
                // In a mirrored bubble column 0 is compared with the reference's column width - 1,
                // and the last column with column 0.
                const int32_t sx = mirrored ? bubble.width - 1 - x : x;
                // The dancers' bubble (the loaded frame, faded in place) and the table
                // bubbles are equally transparent.
                ASSERT_EQ(bubble.row(y)[x], faded.row(y)[sx]) << i << " " << x << "," << y;
            }
        }
    }
}

TEST_F(GameTest, HudPanelsHaveClearCornersABorderAndAnInside) {
    const int32_t sizes[3][2] = {{82, 17}, {51, 18}, {98, 20}};
    for (int p = 0; p < 3; ++p) {
        const Image& panel = *scenes().hudPanels[p]->image;
        const int32_t w = sizes[p][0], h = sizes[p][1];
        ASSERT_EQ(panel.width, w);
        ASSERT_EQ(panel.height, h);
        EXPECT_EQ(panel.row(0)[0], 0u);
        EXPECT_EQ(panel.row(0)[w - 1], 0u);
        EXPECT_EQ(panel.row(h - 1)[0], 0u);
        EXPECT_EQ(panel.row(h - 1)[w - 1], 0u);
        // The pixel right beside the cleared corner already has the border colour, so the corner
        // is a single pixel.
        EXPECT_EQ(panel.row(0)[1], 0xFFEEEEEEu);
        EXPECT_EQ(panel.row(h / 2)[0], 0xFFEEEEEEu);
        EXPECT_EQ(panel.row(h - 1)[w / 2], 0xFFEEEEEEu);
        // The inside colour starts at (1, 1) and reaches (w - 2, h - 2), which makes the border
        // one pixel thick.
        EXPECT_EQ(panel.row(1)[1], 0xFFDDDDDDu);
        EXPECT_EQ(panel.row(h - 2)[w - 2], 0xFFDDDDDDu);
    }
}

TEST_F(GameTest, NewRoundStartsCleanWithAFreshClubPicture) {
    // The state is spoiled on purpose before the call. A field that newRound failed to reset would
    // keep one of these values and fail below.
    setLevel(3);
    state().drinks = 2;
    state().actionCountdown = 7;
    seatGuest(1, 1, 50);
    state().roundClean = false;
    state().roundOver = true;
    rig->newRound();
    EXPECT_TRUE(view().roundClean);
    EXPECT_FALSE(view().roundOver);
    EXPECT_TRUE(view().boxPending);
    EXPECT_EQ(view().drinks, 10);
    EXPECT_EQ(view().actionCountdown, 0);
    EXPECT_EQ(view().column, 0);
    EXPECT_EQ(view().row, 0);
    for (int t = 0; t < kTables; ++t) {
        EXPECT_FALSE(view().tables[t].seated);
        EXPECT_FALSE(game->scenes().tables[t].thirstBubble->visible);
        EXPECT_FALSE(game->scenes().tables[t].tableSkull->visible);
    }
    EXPECT_FALSE(game->idle);
    // The permanent nodes are back; the one new club picture waits for the next tick.
    EXPECT_EQ(game->scenes().playScene.drawList.size(),
              game->scenes().playScene.permanentList.size());
    EXPECT_EQ(game->scenes().playScene.pendingList.size(), 1);
}

TEST_F(GameTest, RoundRunningOutRaisesTheLevelOnce) {
    benchDancers();
    // The flag is set by hand instead of letting the clock run down, and with the dancers benched
    // no warning can end the round first.
    scenes().roundClock.timeUp = true;
    rig->playTick();
    EXPECT_EQ(game->level(), 2);
    EXPECT_TRUE(view().roundOver);
    EXPECT_TRUE(view().roundClean);
    // The first tick raises the level and marks the round over. This second tick sees the mark,
    // clears it and requests the next scene, and it must not raise the level again.
    rig->playTick();  // leaves for the round end
    EXPECT_EQ(game->level(), 2);
    EXPECT_FALSE(view().roundOver);
    EXPECT_EQ(game->requestedScene, &game->scenes().roundEndScene);
}

TEST_F(GameTest, LastWarningHoldsThePlaySceneAndRequestsTheGameOver) {
    benchDancers();
    scenes().warningsCounter->set(1);
    // A guest who has waited 120 ticks gives up in the next one unless the bartender is at his
    // table. A new round puts the bartender at column 0, row 0, and table 0 is served from row 1,
    // so the last warning goes in this tick.
    seatGuest(0, 0, 120);
    rig->playTick();
    EXPECT_EQ(game->warningsLeft(), 0);
    EXPECT_TRUE(game->idle);
    EXPECT_TRUE(game->scenes().playScene.onHold);
    EXPECT_EQ(game->scenes().playScene.holdTicks, 50u);
    EXPECT_EQ(game->requestedScene, &game->scenes().gameOverScene);
}

TEST_F(GameTest, ScoreNeverEndsAPlayTickBelowZero) {
    benchDancers();
    scenes().scoreCounter->set(-40);
    rig->playTick();
    EXPECT_EQ(game->score(), 0);
}

// The round-end scene after a round that ran out (clean) or ended by a warning.
struct RoundEndCase {
    const char* what;
    // Also decides whether the level box and the round-end text are shown.
    bool clean;
    // Space is pressed only once the hold has ended, to tell a wait for the key from a replay that
    // needs none.
    bool spaceAfterHold;
    bool replays;  // a new round is set up and the play scene requested
};

class RoundEnd : public GameTest, public ::testing::WithParamInterface<RoundEndCase> {};

TEST_P(RoundEnd, BoxThenWaitOrReplay) {
    const RoundEndCase c = GetParam();
    setLevel(3);
    state().roundClean = c.clean;
    state().boxPending = true;
    game->idle = false;
    // Two drinks serve as a marker: newRound refills the tray to 10, so the count tells later
    // whether a new round was set up.
    state().drinks = 2;
    game->current = &scenes().roundEndScene;
    scenes().roundEndScene.onHold = false;
    // On this known background a white pixel at the box's corner can only have been painted by the
    // update.
    screenImage.fillPixels(0xFF102030);
    game->requestedScene = &scenes().roundEndScene;

    game->update();  // the tick the scene enters: the box, and the hold
    EXPECT_TRUE(game->scenes().roundEndScene.onHold) << c.what;
    EXPECT_EQ(game->scenes().roundEndScene.holdTicks, 50u) << c.what;
    // The pending flag is used up in both cases, even though the box is painted only after a clean
    // round.
    EXPECT_FALSE(view().boxPending) << c.what;
    EXPECT_EQ(game->scenes().roundEndText->visible, c.clean) << c.what;
    // Column 133, row 135 is the top left corner of the level box.
    const bool boxPainted = screenImage.row(135)[133] == 0xFFFFFFFFu;
    EXPECT_EQ(boxPainted, c.clean) << c.what;

    // The hold is over.
    scenes().roundEndScene.onHold = false;
    // The hold is ended by hand instead of running its 50 ticks, so the next update is the first
    // one that may act on the key.
    scenes().roundEndScene.holdTicks = 0;
    if (c.spaceAfterHold) pressSpace();
    game->update();
    EXPECT_EQ(game->requestedScene == &game->scenes().playScene, c.replays) << c.what;
    EXPECT_EQ(view().drinks, c.replays ? 10 : 2) << c.what;
    if (c.replays) {
        EXPECT_FALSE(game->scenes().roundEndText->visible) << c.what;
    }
    EXPECT_EQ(game->level(), 3) << c.what;  // the level was raised in the play tick
}

INSTANTIATE_TEST_SUITE_P(
    Flow, RoundEnd,
    ::testing::Values(RoundEndCase{"clean round waits for a key", true, false, false},
                      RoundEndCase{"clean round goes on with Space", true, true, true},
                      RoundEndCase{"a warning replays the round by itself", false, false, true}));

TEST_F(GameTest, GameOverPaintsTheScoreBoxHoldsThenReturnsToTheTitleOnSpace) {
    // A score of three digits, so that the width of the box can be checked as well as its
    // presence.
    scenes().scoreCounter->set(345);
    game->idle = true;
    state().boxPending = true;
    game->current = &scenes().gameOverScene;
    scenes().gameOverScene.onHold = false;
    game->requestedScene = &scenes().gameOverScene;
    screenImage.fillPixels(0xFF102030);
    pressSpace();  // a key in the entering tick does not skip the box
    game->update();
    EXPECT_EQ(game->scenes().gameOverScene.holdTicks, 60u);
    // The box starts at column 216, is 33 wide for one digit and grows by 14 for each further one.
    // For 345 that is 33 + 28 = 61, so its last white column is 276.
    EXPECT_EQ(screenImage.row(135)[216 + 33 + 28 - 1], 0xFFFFFFFFu);
    EXPECT_EQ(game->requestedScene, &game->scenes().gameOverScene);
    scenes().gameOverScene.onHold = false;
    // Space is still down from the entering tick and would count as the answer, so it is released
    // to show that the scene waits.
    clearKeys();
    game->update();
    EXPECT_EQ(game->requestedScene, &game->scenes().gameOverScene);  // no key: it waits
    pressSpace();
    game->update();
    EXPECT_EQ(game->requestedScene, &game->scenes().titleScene);
    // The score is already reset on the way to the title, so the box has to be painted before this
    // point.
    EXPECT_EQ(game->score(), 0);
}

TEST(BoxWidth, GrowsFourteenPixelsPerDigit) {
    // The first digit adds nothing and each further one adds 14. The largest 32-bit value has ten
    // digits, which gives 9 * 14 = 126.
    const std::pair<int32_t, int32_t> kCases[] = {
        {0, 0}, {9, 0}, {10, 14}, {99, 14}, {100, 28}, {12345, 56}, {2147483647, 126}};
    for (auto [value, extra] : kCases) EXPECT_EQ(boxExtraWidth(value), extra) << value;
}

// Where a white rectangle painted on a known background ends on a row.
int32_t lastWhite(int32_t y) {
    // Scans the whole row and keeps the last hit, so gaps between white pixels do not matter. The
    // result is -1 when the row has no white at all. It suits row 135, the box's top edge, as the
    // row below is black inside the frame.
    int32_t last = -1;
    for (int32_t x = 0; x < screenImage.width; ++x)
        if (screenImage.row(y)[x] == 0xFFFFFFFFu) last = x;
    return last;
}
int32_t firstWhite(int32_t y) {
    for (int32_t x = 0; x < screenImage.width; ++x)
        if (screenImage.row(y)[x] == 0xFFFFFFFFu) return x;
    return -1;
}

TEST_F(GameTest, ScoreBoxIsThirtyThreeWideForOneDigitAndGrowsWithTheScore) {
    // The width is 33 + 14 * (digits - 1): 90 gives 47 and 1234 gives 33 + 42 = 75.
    const std::pair<int32_t, int32_t> kCases[] = {{0, 33}, {7, 33}, {90, 47}, {1234, 75}};
    for (auto [score, width] : kCases) {
        // The screen is wiped for each score, since white left over from an earlier box would be
        // measured too.
        screenImage.fillPixels(0xFF102030);
        scenes().scoreCounter->set(score);
        paintScoreBox(*scenes().scoreCounter);
        EXPECT_EQ(firstWhite(135), 216) << score;
        // The last column is inclusive, hence the - 1: a box 33 wide that starts at 216 ends at
        // 248.
        EXPECT_EQ(lastWhite(135), 216 + width - 1) << score;
        EXPECT_EQ(screenImage.row(136)[217], 0xFF000000u);
        // The counter is back in its place on the HUD.
        EXPECT_EQ(game->scenes().scoreCounter->ix, 143);
        EXPECT_EQ(game->scenes().scoreCounter->iy, 275);
    }
}

TEST_F(GameTest, LevelBoxForLevelTenIsFourteenPixelsWiderThanForNine) {
    int32_t right[2] = {};
    int i = 0;
    for (int32_t level : {9, 10}) {
        // Needed before each level, so that the right edge is measured on this box alone.
        screenImage.fillPixels(0xFF102030);
        setLevel(level);
        paintLevelBox(*scenes().levelCounter, assets().miscSet);
        EXPECT_EQ(firstWhite(135), 133);
        right[i++] = lastWhite(135);
        // Painting borrows the HUD counter to draw the number, so it has to be back at its own x
        // afterwards.
        EXPECT_EQ(game->scenes().levelCounter->ix, -339);
    }
    // With one digit the box is 118 wide and ends at column 250. Level 10 adds a digit and ends at
    // 264.
    EXPECT_EQ(right[0], 133 + 118 - 1);
    EXPECT_EQ(right[1] - right[0], 14);
}

TEST_F(GameTest, NewGameResetsTheCountersAndReturnsToTheTitle) {
    // The three counters are moved away from their starting values first, so the checks below show
    // real resets.
    scenes().scoreCounter->set(321);
    setLevel(6);
    scenes().warningsCounter->set(1);
    game->newGame();
    EXPECT_EQ(game->score(), 0);
    EXPECT_EQ(game->level(), 1);
    EXPECT_EQ(game->warningsLeft(), 3);
    EXPECT_TRUE(game->idle);
    EXPECT_TRUE(game->awaitingStart);
    EXPECT_FALSE(game->startRequested);
    EXPECT_EQ(game->requestedScene, &game->scenes().titleScene);
}

TEST(MissingAssets, ShortSetsArePaddedWithFramesThatDrawNothing) {
    // This test does not use the fixture, so it has to size the shared screen image itself.
    screenImage.resize(400, 300);
    screenImage.fillPixels(0xFF336699);
    AnimationSet empty;
    padFrames(empty, 9);
    ASSERT_EQ(empty.frameCount(), 9);
    AnimationSet shortSet;
    // The one real frame is solid red. If frame 8 fell back to frame 0, red pixels would show up
    // in the final comparison.
    shortSet.appendBlankFrame(5, 5)->fillPixels(0xFFFF0000);
    padFrames(shortSet, 9);
    ASSERT_EQ(shortSet.frameCount(), 9);
    // Frame 8 is an empty frame of its own, not frame 0 again.
    EXPECT_NE(shortSet.frameAt(8), shortSet.frameAt(0));
    for (AnimationSet* set : {&empty, &shortSet}) {
        // The blank frame is drawn both ways, straight from the set and through a sprite, as
        // either path could mishandle an empty image.
        set->drawFrame(140, 140, 8);
        Sprite sprite(set->frameAt(8));
        sprite.setPosition(10, 10, 0);
        sprite.draw();
    }
    // The whole screen is compared, so a stray pixel anywhere fails, not just one near the two
    // drawing positions.
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) ASSERT_EQ(screenImage.row(y)[x], 0xFF336699u);
}

TEST(RandomNumbers, KnownSeedsGiveKnownDraws) {
    // Replays and recorded games depend on these exact values.
    struct Case {
        uint32_t seed;
        uint32_t draws[6];
    };
    const Case kCases[] = {
        {0, {38, 7719, 21238, 2437, 8855, 11797}},
        {1, {41, 18467, 6334, 26500, 19169, 15724}},
        {20260101, {2411, 32251, 6560, 14306, 12798, 2997}},
        {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308, 7870}},  // the state wraps at once
    };
    for (const Case& c : kCases) {
        // A fresh generator per case keeps the sequences independent. The order of the six draws
        // matters as much as their values.
        GameRandom r(c.seed);
        for (uint32_t expected : c.draws) EXPECT_EQ(r.next(), expected) << "seed " << c.seed;
    }
}

TEST(RandomNumbers, ThousandthDrawAndReseeding) {
    GameRandom r(0);
    uint32_t last = 0;
    for (int i = 0; i < 1000; ++i) last = r.next();
    EXPECT_EQ(last, 21074u);
    EXPECT_EQ(r.next(), 22182u);
    // The counter stands at 1001 because the loop made 1000 draws and the check just above made
    // one more.
    EXPECT_EQ(r.draws, 1001u);
    // Seeding starts the sequence over; the count of draws goes on.
    r.seed(1);
    EXPECT_EQ(r.next(), 41u);
    EXPECT_EQ(r.draws, 1002u);
}

}  // namespace
