// Whole games played by the automatic player from fixed seeds, checking after every pass
// the invariants a player relies on.
#include <gtest/gtest.h>

#include "auto_player.h"
#include "engine/game_loop.h"
#include "engine/sprite.h"
#include "session_fixture.h"
#include "shell/shell_state.h"

using namespace zorvik;

namespace {

// Drives whole games through a headless session and compares the game before and after each pass.
// The seeded test copies the counters, lets the automatic player choose keys from the current
// state, runs one pass with them down, and checks the changes against what a single pass may do.
// Scene changes divide the run into rounds and games, which are tallied and judged after the last
// pass. A second test plays one seed twice and requires the same state line at every pass.
struct Totals {
    int gamesOver = 0;
    int cleanRounds = 0;
    int warningRounds = 0;
    int32_t highestLevel = 1;
    int32_t highestScore = 0;
};

class EndToEnd : public SessionTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EndToEnd, AutomaticPlayerKeepsEveryInvariant) {
    start(GetParam());
    AutoPlayer player;
    Totals totals;
    const size_t permanent = size_t(game().scenes().playScene.permanentList.size());
    uint32_t expectedPlayTime = 0;
    bool levelRaisedThisRound = false;
    const Scene* previousScene = nullptr;

    for (int pass = 0; pass < 30000; ++pass) {
        BarGame& g = game();
        const int32_t warnings = g.warningsLeft();
        const int32_t level = g.level();
        const GameView start = g.view();
        const uint64_t giveUps = start.guestGiveUps + start.dancerGiveUps;
        const uint32_t playTime = playTimeThisRun;
        const bool wasPlaying = g.playing;
        const bool stopwatchWasRunning = g.stopwatchRunning;

        // Keys are chosen from the state before the pass and released after it, so a key needed
        // for several passes has to be chosen again each time.
        for (int key : player.choose(g)) backend().keyboard->press(key);
        session->pass();
        backend().keyboard->releaseAll();

        SCOPED_TRACE(session->stateLine());
        const GameView v = g.view();
        ASSERT_GE(g.score(), 0);

        // Warnings fall only by give-ups, one each, and come back only with a new game.
        const int64_t lost = int64_t(warnings) - g.warningsLeft();
        // Going from 3 warnings to 2 makes lost 1, so the two give-up counters together must have
        // risen by 1.
        if (lost > 0) {
            ASSERT_EQ(uint64_t(lost), v.guestGiveUps + v.dancerGiveUps - giveUps);
        } else if (lost < 0) {
            ASSERT_EQ(g.warningsLeft(), 3);
            ASSERT_EQ(g.level(), 1);
            ASSERT_EQ(g.score(), 0);
        } else {
            // A give-up that cost no warning fails here.
            ASSERT_EQ(v.guestGiveUps + v.dancerGiveUps, giveUps);
        }

        // The level rises by one exactly when a round runs out.
        if (g.level() > level) {
            ASSERT_EQ(g.level(), level + 1);
            ASSERT_TRUE(g.scenes().roundClock.timeUp);
            ASSERT_FALSE(levelRaisedThisRound);
            levelRaisedThisRound = true;
        } else if (g.level() < level) {
            ASSERT_EQ(g.level(), 1);  // a new game
        }
        const Scene* scene = g.currentScene();
        if (scene != previousScene && scene == &g.scenes().roundEndScene) {
            // The level check above has already run for this pass, so a rise in the very pass that
            // enters the round-end scene is known here.
            ASSERT_EQ(v.roundClean, levelRaisedThisRound);
            (v.roundClean ? totals.cleanRounds : totals.warningRounds) += 1;
        }
        if (scene != previousScene && scene == &g.scenes().gameOverScene) totals.gamesOver += 1;
        // Cleared after the round-end check has used it, so the flag covers one round.
        if (scene != previousScene && scene == &g.scenes().playScene) levelRaisedThisRound = false;
        previousScene = scene;

        // Nodes stay bounded: the permanent ones, the club picture and a few guests.
        const size_t live =
            size_t(g.scenes().playScene.drawList.size() + g.scenes().playScene.pendingList.size());
        // With 20 permanent nodes, say, up to 27 may be live.
        ASSERT_LE(live, permanent + 1 + 6);
        ASSERT_LE(g.scenes().playScene.index[1][0].size(), int32_t(permanent + 6));

        // Play time is counted exactly for the passes that started in play.
        if (wasPlaying) expectedPlayTime += 40;
        // The total may change only in a pass that begins with play over and the stopwatch still
        // running, so it stands still during play.
        if (playTimeThisRun != playTime) {
            ASSERT_TRUE(stopwatchWasRunning && !wasPlaying);
        }
        // Nothing is left to be added now: after 100 passes begun in play the total must be 4000.
        if (!g.playing && !g.stopwatchRunning) {
            ASSERT_EQ(playTimeThisRun, expectedPlayTime);
        }

        totals.highestLevel = std::max(totals.highestLevel, g.level());
        totals.highestScore = std::max(totals.highestScore, g.score());
    }
    RecordProperty("gamesOver", totals.gamesOver);
    RecordProperty("highestLevel", totals.highestLevel);
    // The player is good enough to finish rounds, and the game ends games.
    EXPECT_GE(totals.cleanRounds, 3);
    EXPECT_GE(totals.highestLevel, 3);
    EXPECT_GE(totals.gamesOver, 1);
    // The maximum also takes in a game still running at the last pass, so bestScore must cover
    // that one too.
    EXPECT_EQ(bestScore.get(), totals.highestScore);
    EXPECT_FALSE(tamperFlag);
    std::printf("seed %u: %d games over, %d clean rounds, %d lost rounds, level %d, best %d\n",
                GetParam(), totals.gamesOver, totals.cleanRounds, totals.warningRounds,
                totals.highestLevel, totals.highestScore);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EndToEnd, ::testing::Values(7u, 1234u, 99991u));

TEST_F(SessionTest, ASeedReplaysTheSameGame) {
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        start(31337);
        AutoPlayer player;
        for (int pass = 0; pass < 2500; ++pass) {
            for (int key : player.choose(game())) backend().keyboard->press(key);
            session->pass();
            backend().keyboard->releaseAll();
            if (run == 0)
                first.push_back(session->stateLine());
            else
                ASSERT_EQ(session->stateLine(), first[size_t(pass)]) << pass;
        }
        // start would build the new session before its assignment drops the old one, so the first
        // run is ended here.
        session.reset();
    }
}

}  // namespace
