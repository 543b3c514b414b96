// The fixed-step loop over the virtual clock: catch-up, sleeping, rebase, the cap, the
// order inside a tick, scene switching with holds, and the play-time stopwatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_loop.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/scene_node.h"
#include "graphics/image.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "support/spine_fixture.h"

using namespace zorvik;

namespace {

using Log = std::vector<std::string>;

class LogNode : public SceneNode {
public:
    LogNode(Log* l, std::string n) : log(l), name(std::move(n)) {}
    void update() override { log->push_back("tick " + name); }
    Log* log;
    std::string name;
};

class TestGame : public GameLoop {
public:
    explicit TestGame(Log* l) : GameLoop(&zorvik::appState), log(l) {}
    void update() override {
        ++updates;
        if (log) log->push_back("update");
        seenPress += inputState.firePressed;
        if (clockPerUpdate) platform::services().clock->sleepMs(clockPerUpdate);
    }
    Log* log;
    int updates = 0;
    int seenPress = 0;
    uint32_t clockPerUpdate = 0;  // a slow machine: every tick takes this long
};

class GameLoopTest : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        clock->set(5000);
    }
    // A scene that is no longer on hold, holding one logging node.
    void prepare(Scene& scene, const std::string& name) {
        scene.addNode(new LogNode(&log, name));
        scene.onHold = false;
    }
    // Scenes a and b, each with a logging node named after it, and one tick run that
    // switched `game` to a.
    void enterSceneA(TestGame& game) {
        prepare(a, "a");
        prepare(b, "b");
        game.requestScene(&a);
        clock->advance(40);
        game.run();
    }
    Log log;
    Scene a, b;
};

TEST_F(GameLoopTest, PassOnATickBoundaryNeitherSleepsNorTicksButDraws) {
    TestGame game(nullptr);
    Scene scene;
    game.requestScene(&scene);
    clock->advance(40);
    game.run();  // one tick: the switch
    ASSERT_EQ(game.updates, 1);
    // Now due = 40 = elapsed.
    uint32_t draws = screenImage.paletteChangeCount();
    uint32_t sleeps = clock->sleepCalls;
    game.run();
    EXPECT_EQ(game.updates, 1);
    EXPECT_EQ(clock->sleepCalls, sleeps);
    EXPECT_EQ(screenImage.paletteChangeCount(), draws + 1);
}

TEST_F(GameLoopTest, CatchesUpThenSleepsOnlyTheRestOfTheTick) {
    TestGame game(nullptr);
    clock->advance(125);  // three ticks and a bit are due
    game.run();
    EXPECT_EQ(game.updates, 4);  // runs until the tick count is ahead of the clock
    EXPECT_EQ(clock->sleepCalls, 0u);
    game.run();
    EXPECT_EQ(game.updates, 4);
    EXPECT_EQ(clock->lastSleepMs, 160u - 125u);
    EXPECT_EQ(clock->now, 5000u + 160u);
}

TEST_F(GameLoopTest, KeepsTwentyFiveTicksPerSecondOverTime) {
    TestGame game(nullptr);
    for (int pass = 0; clock->now < 5000 + 10000; ++pass) {
        game.run();
        clock->advance(3);  // what a pass costs besides the loop
    }
    EXPECT_NEAR(game.updates, 250, 1);
}

TEST_F(GameLoopTest, RebaseAfterALongStopRunsAtMostOneTick) {
    TestGame game(nullptr);
    game.run();
    clock->advance(10000);  // a ten-second dialog
    game.rebase();
    game.run();
    EXPECT_LE(game.updates, 1);
}

TEST_F(GameLoopTest, StalledClockRunsAtMostTheCapThenRebases) {
    TestGame game(nullptr);
    clock->advance(60000);  // a minute without a pass, and no rebase
    game.run();
    EXPECT_EQ(uint32_t(game.updates), GameLoop::kMaxCatchUpTicks);
    int before = game.updates;
    game.run();
    EXPECT_LE(game.updates - before, 1);
}

TEST_F(GameLoopTest, MachineSlowerThanTheTicksNeverSpirals) {
    TestGame game(nullptr);
    game.clockPerUpdate = 60;  // every tick takes longer than 40 ms
    clock->advance(41);
    for (int pass = 0; pass < 20; ++pass) {
        game.run();
        EXPECT_LE(game.ticksLastPass, GameLoop::kMaxCatchUpTicks);
    }
    EXPECT_EQ(game.updates, 20 * int(GameLoop::kMaxCatchUpTicks));
}

TEST_F(GameLoopTest, WorksAcrossTheClockWrap) {
    clock->set(0xFFFFFFFFu - 100);
    TestGame game(nullptr);
    for (int i = 0; i < 50; ++i) {
        clock->advance(40);
        game.run();
    }
    EXPECT_NEAR(game.updates, 50, 1);
}

TEST_F(GameLoopTest, TickOrderIsSceneTickThenSwitchThenUpdate) {
    TestGame game(&log);
    enterSceneA(game);  // a is entered but does not tick yet
    game.requestScene(&b);
    clock->advance(40);
    game.run();  // a ticks, then the switch to b, then the update
    clock->advance(40);
    game.run();  // b ticks
    EXPECT_EQ(log, (Log{"update", "tick a", "update", "tick b", "update"}));
    EXPECT_EQ(game.currentScene(), &b);
}

TEST_F(GameLoopTest, SwitchWaitsForTheHoldAndTheHeldSceneKeepsDrawing) {
    TestGame game(&log);
    enterSceneA(game);
    a.hold(2);  // skips 3 ticks; the switch may happen in the last of them
    game.requestScene(&b);
    log.clear();
    for (int tick = 1; tick <= 3; ++tick) {
        uint32_t draws = screenImage.paletteChangeCount();
        clock->advance(40);
        game.run();
        EXPECT_EQ(screenImage.paletteChangeCount(), draws + 1) << tick;
        EXPECT_EQ(game.currentScene(), tick < 3 ? &a : &b) << tick;
    }
    EXPECT_EQ(log, (Log{"update", "update", "update"}));  // a skipped all three
}

TEST_F(GameLoopTest, SwitchResetsTheKeyboardButRequestingTheCurrentSceneDoesNot) {
    TestGame game(nullptr);
    enterSceneA(game);
    clock->advance(40);
    game.run();  // settle poll spent
    ASSERT_EQ(inputState.settleTicks, 0);

    game.requestScene(&a);
    clock->advance(40);
    game.run();
    EXPECT_EQ(inputState.settleTicks, 0);

    keys->press(platform::vk::Space);
    game.requestScene(&b);
    clock->advance(40);
    game.run();  // the switch tick: the reset comes after this tick's poll
    int pressesAtSwitch = game.seenPress;
    clock->advance(40);
    game.run();  // the first tick after the switch only settles
    EXPECT_EQ(game.seenPress, pressesAtSwitch);
    clock->advance(40);
    game.run();  // the key that is still held goes down again
    EXPECT_EQ(game.seenPress, pressesAtSwitch + 1);
}

TEST_F(GameLoopTest, WithoutARequestedSceneTicksPollAndUpdateButNothingIsDrawn) {
    TestGame game(nullptr);
    uint32_t draws = screenImage.paletteChangeCount();
    uint32_t reads = keys->reads(platform::vk::Space);
    clock->advance(80);
    game.run();
    EXPECT_EQ(game.updates, 2);
    EXPECT_EQ(keys->reads(platform::vk::Space), reads + 2);
    EXPECT_EQ(screenImage.paletteChangeCount(), draws);
}

TEST_F(GameLoopTest, PlayTimeCountsOnlyWhilePlayingDialogTimeIncluded) {
    clock->set(0);  // counting may start at the clock's very first millisecond
    TestGame game(nullptr);
    game.run();
    clock->advance(1000);
    game.playing = true;
    game.run();  // starts the stopwatch
    int before = game.updates;
    clock->advance(10000);  // a dialog while playing: counts, but is not caught up
    game.rebase();
    game.run();
    EXPECT_LE(game.updates - before, 1);
    clock->advance(500);
    game.playing = false;
    game.run();  // stops it
    EXPECT_EQ(playTimeThisRun, 10500u);
    clock->advance(3000);
    game.run();
    EXPECT_EQ(playTimeThisRun, 10500u);
}

}  // namespace
