// Dancers, the music and the neon sign.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/headless/headless_audio.h"

using namespace zorvik;

namespace {

// Runs the dancers' step from `from` until the slot's timer passes `until`, recording the
// timer values at which each change first showed.
struct Timeline {
    int32_t asked = -1, blinked = -1, gaveUp = -1;
    bool everAsked = false;
};

Timeline runSlot(BarGame& game, int d, int32_t from, int32_t until) {
    Timeline line;
    BarGame::DancerSlot& slot = game.dancers[d];
    slot.timer = from;
    while (slot.timer <= until) {
        const int32_t timer = slot.timer;
        const bool notesBefore = slot.notesIcon->visible;
        const bool blinkBefore = slot.notesIcon->blinking;
        const int32_t warnings = game.warningsLeft();
        game.updateDancers();
        if (!notesBefore && slot.notesIcon->visible && line.asked < 0) line.asked = timer;
        if (!blinkBefore && slot.notesIcon->blinking && line.blinked < 0) line.blinked = timer;
        if (game.warningsLeft() < warnings && line.gaveUp < 0) line.gaveUp = timer;
        line.everAsked |= slot.notesIcon->visible;
    }
    return line;
}

TEST_F(GameTest, DancerTimelineAtLevelsOneToTen) {
    for (int32_t level : {1, 10}) {
        game->newRound();
        setLevel(level);
        benchDancers();
        EXPECT_EQ(game->danceThreshold(), 300);
        const Timeline line = runSlot(*game, 2, 280, 381);
        EXPECT_EQ(line.asked, 290) << level;
        EXPECT_EQ(line.blinked, 340) << level;
        EXPECT_EQ(line.gaveUp, 380) << level;
        const BarGame::DancerSlot& slot = game->dancers[2];
        EXPECT_TRUE(slot.skull->visible);
        EXPECT_TRUE(slot.bubble->visible);
        EXPECT_FALSE(slot.notesIcon->visible);
        EXPECT_TRUE(game->roundOver);
        EXPECT_FALSE(game->roundClean);
    }
}

TEST_F(GameTest, ThresholdFallsFromLevelEleven) {
    const std::pair<int32_t, int32_t> kCases[] = {{1, 300},  {10, 300}, {11, 300},
                                                  {12, 150}, {13, 100}, {14, 75},
                                                  {15, 60},  {16, 50},  {20, 30}};
    for (auto [level, threshold] : kCases) {
        setLevel(level);
        EXPECT_EQ(game->danceThreshold(), threshold) << "level " << level;
    }
}

TEST_F(GameTest, AtLevelThirteenALateTimerNeverAsksAndGivesUpAtOneEighty) {
    setLevel(13);
    benchDancers();
    const Timeline line = runSlot(*game, 0, 95, 181);
    // The blink mark still passes, but the notes it would blink are never shown.
    EXPECT_FALSE(line.everAsked);
    EXPECT_EQ(line.gaveUp, 180);
    EXPECT_TRUE(game->dancers[0].skull->visible);
    EXPECT_TRUE(game->dancers[0].bubble->visible);
}

TEST_F(GameTest, TwoDancersGivingUpInOneTickCostTwoWarningsAndHideTheOthers) {
    setLevel(5);
    game->newRound();
    game->dancers[0].timer = 380;
    game->dancers[1].timer = 380;
    game->dancers[2].timer = 295;  // asking
    game->dancers[3].timer = 10;
    game->dancers[2].notesIcon->visible = true;
    game->dancers[2].bubble->visible = true;
    game->updateDancers();
    EXPECT_EQ(game->warningsLeft(), 1);
    EXPECT_EQ(game->dancerGiveUps, 2u);
    EXPECT_FALSE(game->dancers[2].notesIcon->visible);
    EXPECT_FALSE(game->dancers[2].bubble->visible);
    EXPECT_TRUE(game->dancers[0].skull->visible);
    EXPECT_TRUE(game->dancers[1].skull->visible);
}

TEST_F(GameTest, DancersOnTheFloorByLevel) {
    const std::pair<int32_t, int> kCases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, 4}};
    for (auto [level, used] : kCases) {
        setLevel(level);
        game->newRound();
        int onFloor = 0;
        for (const BarGame::DancerSlot& slot : game->dancers) {
            const bool inUse = slot.timer != -1;
            EXPECT_EQ(slot.dancer->visible, inUse);
            if (inUse) {
                EXPECT_GE(slot.timer, 80);
                EXPECT_LE(slot.timer, 119);
            }
            onFloor += inUse;
        }
        EXPECT_EQ(onFloor, used) << "level " << level;
    }
}

TEST_F(GameTest, MusicWithoutAnAskingDancerPaysAndResetsEveryUsedTimer) {
    setLevel(2);
    game->newRound();
    game->startMusic();
    EXPECT_EQ(game->score(), 18);
    EXPECT_EQ(game->actionCountdown, 10);
    for (int d = 0; d < BarGame::kDancers; ++d) {
        const BarGame::DancerSlot& slot = game->dancers[d];
        if (slot.timer == -1) continue;
        EXPECT_LT(slot.timer, 40);
        EXPECT_EQ(slot.dancer->firstFrame, BarGame::kDancerLayout[d].firstDanceFrame);
        EXPECT_EQ(slot.dancer->lastFrame, BarGame::kDancerLayout[d].lastDanceFrame);
    }
}

TEST_F(GameTest, NeonSignNeverChangesWithoutABuzz) {
    auto* audio = backend->audio;
    int changes = 0;
    for (int tick = 0; tick < 2000; ++tick) {
        audio->clearEvents();
        const bool before = game->neonOverlay->visible;
        game->neonSign();
        int buzzes = 0;
        for (const auto& e : audio->events) {
            if (e.kind == platform::headless::AudioEvent::Kind::SimplePlay &&
                (e.resource == 415 || e.resource == 416 || e.resource == 417))
                ++buzzes;
        }
        const bool changed = game->neonOverlay->visible != before;
        ASSERT_EQ(buzzes, changed ? 1 : 0) << tick;
        changes += changed;
    }
    // Hidden about 1 tick in 5 while shown, shown again about 1 in 17 while hidden.
    EXPECT_GT(changes, 100);
    EXPECT_LT(changes, 400);
}

}  // namespace
