// Dancers, the music and the neon sign.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/headless/headless_audio.h"

using namespace zorvik;

namespace {

// Runs the dancers' step from `from` until the slot's timer passes `until`, recording the
// timer values at which each change first showed.
struct Timeline {
    // Each of the three stays at -1 until its change is first seen. The `< 0` tests in runSlot
    // rely on that to keep the first timer value and ignore later ones.
    int32_t asked = -1, blinked = -1, gaveUp = -1;
    bool everAsked = false;
};

// The value recorded is the timer before the step, so a slot that goes from 290 to asking in one
// call gives asked = 290. The loop ends only when the step moves this slot's timer past `until`.
// Call benchDancers first, not afterwards, because `from` then switches slot d back on.
Timeline runSlot(GameRig& rig, const BarGame& game, int d, int32_t from, int32_t until) {
    Timeline line;
    const DancerNodes& slot = game.scenes().dancers[d];
    rig.state().dancerTimers[d] = from;
    while (game.view().dancers[d].timer <= until) {
        const GameView before = game.view();
        const int32_t timer = before.dancers[d].timer;
        // `slot` refers to the live scene nodes, which the step changes in place, so the blink
        // state has to be saved before the call. The two GameView copies need no such care.
        const bool blinkBefore = slot.notesIcon->blinking;
        rig.updateDancers();
        const GameView after = game.view();
        if (!before.dancers[d].asking && after.dancers[d].asking && line.asked < 0)
            line.asked = timer;
        if (!blinkBefore && slot.notesIcon->blinking && line.blinked < 0) line.blinked = timer;
        // Warnings belong to the whole game and not to one dancer. A drop can be put down to slot
        // d only while the other slots are benched.
        if (after.warnings < before.warnings && line.gaveUp < 0) line.gaveUp = timer;
        line.everAsked |= after.dancers[d].asking;
    }
    return line;
}

TEST_F(GameTest, DancerTimelineAtLevelsOneToTen) {
    for (int32_t level : {1, 10}) {
        // The previous level's pass ended with a give-up, so the second one needs a fresh round.
        // Benching comes after it because newRound gives the dancers on the floor new timers.
        rig->newRound();
        setLevel(level);
        benchDancers();
        EXPECT_EQ(view().danceThreshold, 300);
        // The marks sit at fixed distances from the threshold of 300: asking at 300 - 10, blinking
        // at 300 + 40 and giving up at 300 + 80. Starting at 280 and ending past 381 covers all
        // three.
        const Timeline line = runSlot(*rig, *game, 2, 280, 381);
        EXPECT_EQ(line.asked, 290) << level;
        EXPECT_EQ(line.blinked, 340) << level;
        EXPECT_EQ(line.gaveUp, 380) << level;
        EXPECT_TRUE(view().dancers[2].gaveUp);
        EXPECT_TRUE(game->scenes().dancers[2].bubble->visible);
        EXPECT_FALSE(view().dancers[2].asking);
        EXPECT_TRUE(view().roundOver);
        EXPECT_FALSE(view().roundClean);
    }
}

TEST_F(GameTest, ThresholdFallsFromLevelEleven) {
    // From level 11 on the expected values equal 300 / (level - 10): 11 still gives 300, 12 gives
    // 150, 16 gives 50 and 20 gives 30.
    const std::pair<int32_t, int32_t> kCases[] = {{1, 300},  {10, 300}, {11, 300},
                                                  {12, 150}, {13, 100}, {14, 75},
                                                  {15, 60},  {16, 50},  {20, 30}};
    for (auto [level, threshold] : kCases) {
        setLevel(level);
        EXPECT_EQ(view().danceThreshold, threshold) << "level " << level;
    }
}

TEST_F(GameTest, AtLevelThirteenALateTimerNeverAsksAndGivesUpAtOneEighty) {
    setLevel(13);
    benchDancers();
    // At level 13 the threshold is 100, which puts the asking mark at 90 and the give-up at 180. A
    // timer that starts at 95 is already past the first and still reaches the second.
    const Timeline line = runSlot(*rig, *game, 0, 95, 181);
    // The blink mark still passes, but the notes it would blink are never shown.
    EXPECT_FALSE(line.everAsked);
    EXPECT_EQ(line.gaveUp, 180);
    EXPECT_TRUE(view().dancers[0].gaveUp);
    EXPECT_TRUE(game->scenes().dancers[0].bubble->visible);
}

TEST_F(GameTest, TwoDancersGivingUpInOneTickCostTwoWarningsAndHideTheOthers) {
    setLevel(5);
    // At level 5 the round puts four dancers on the floor. The timers are overwritten after
    // newRound, which would otherwise replace them.
    rig->newRound();
    state().dancerTimers[0] = 380;
    state().dancerTimers[1] = 380;
    state().dancerTimers[2] = 295;  // asking
    state().dancerTimers[3] = 10;
    // The timer was set past 290 by hand, so no step has shown these nodes. Without these lines
    // the check that the bubble gets hidden would pass on a bubble that was hidden all along.
    scenes().dancers[2].notesIcon->visible = true;
    scenes().dancers[2].bubble->visible = true;
    rig->updateDancers();
    EXPECT_EQ(game->warningsLeft(), 1);
    EXPECT_EQ(view().dancerGiveUps, 2u);
    EXPECT_FALSE(view().dancers[2].asking);
    EXPECT_FALSE(game->scenes().dancers[2].bubble->visible);
    EXPECT_TRUE(view().dancers[0].gaveUp);
    EXPECT_TRUE(view().dancers[1].gaveUp);
}

TEST_F(GameTest, DancersOnTheFloorByLevel) {
    const std::pair<int32_t, int> kCases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, 4}};
    for (auto [level, used] : kCases) {
        setLevel(level);
        // The level must be set first, because newRound reads it to decide how many dancers to
        // use.
        rig->newRound();
        int onFloor = 0;
        const GameView v = view();
        for (int d = 0; d < kDancers; ++d) {
            const bool inUse = v.dancers[d].onFloor;
            EXPECT_EQ(game->scenes().dancers[d].dancer->visible, inUse);
            if (inUse) {
                EXPECT_GE(v.dancers[d].timer, 80);
                EXPECT_LE(v.dancers[d].timer, 119);
            }
            onFloor += inUse;
        }
        EXPECT_EQ(onFloor, used) << "level " << level;
    }
}

TEST_F(GameTest, MusicWithoutAnAskingDancerPaysAndResetsEveryUsedTimer) {
    setLevel(2);
    rig->newRound();
    rig->startMusic();
    EXPECT_EQ(game->score(), 18);
    EXPECT_EQ(view().actionCountdown, 10);
    const GameView v = view();
    for (int d = 0; d < kDancers; ++d) {
        if (!v.dancers[d].onFloor) continue;
        // A new round starts the timers between 80 and 119, so a value below 40 shows that the
        // music reset this one. The same range lies far below the asking mark of 290, so nobody is
        // asking here.
        EXPECT_LT(v.dancers[d].timer, 40);
        const Sprite& dancer = *game->scenes().dancers[d].dancer;
        EXPECT_EQ(dancer.firstFrame, kDancerLayout[d].firstDanceFrame);
        EXPECT_EQ(dancer.lastFrame, kDancerLayout[d].lastDanceFrame);
    }
}

TEST_F(GameTest, NeonSignNeverChangesWithoutABuzz) {
    auto* audio = backend->audio;
    int changes = 0;
    for (int tick = 0; tick < 2000; ++tick) {
        // Clearing the log before the step means the count below covers this tick's sounds alone.
        audio->clearEvents();
        const bool before = view().neonLit;
        rig->neonSign();
        int buzzes = 0;
        for (const auto& e : audio->events) {
            if (e.kind == platform::headless::AudioEvent::Kind::SimplePlay &&
                (e.resource == 415 || e.resource == 416 || e.resource == 417))
                ++buzzes;
        }
        const bool changed = view().neonLit != before;
        ASSERT_EQ(buzzes, changed ? 1 : 0) << tick;
        changes += changed;
    }
    // Hidden about 1 tick in 5 while shown, shown again about 1 in 17 while hidden.
    EXPECT_GT(changes, 100);
    // One cycle lasts about 5 + 17 = 22 ticks and holds two changes, so 2000 ticks give roughly
    // 180. The bounds are wide enough for a different run of random draws.
    EXPECT_LT(changes, 400);
}

}  // namespace
