#pragma once
// A real game built from the embedded assets on the headless backend, with its first
// round set up, for tests that drive one rule at a time: they set up through the rig and
// read the outcome from the game's view and scenes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input.h"
#include "engine/sprite.h"
#include "game/bar_game.h"
#include "game/game_rig.h"
#include "graphics/image.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_services.h"

namespace zorvik {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &platform::headless::installServices();
        backend->clock->set(20260101);
        screenImage.resize(400, 300);  // as the main window sizes it
        game = std::make_unique<BarGame>(&appState);
        rig = std::make_unique<GameRig>(*game);
        rig->newRound();
        clearKeys();
    }

    void TearDown() override {
        rig.reset();
        game.reset();
        clearKeys();
    }

    static void clearKeys() {
        inputState.fireHeld = inputState.firePressed = 0;
        inputState.enterHeld = inputState.enterPressed = 0;
        inputState.horizontalPress = inputState.verticalPress = 0;
    }
    static void pressSpace() { inputState.fireHeld = inputState.firePressed = 1; }

    GameView view() const { return game->view(); }
    PlayState& state() { return rig->state(); }
    GameScenes& scenes() { return rig->scenes(); }
    GameAssets& assets() { return rig->assets(); }

    void setLevel(int32_t level) { scenes().levelCounter->set(level); }

    void placeBartender(int32_t column, int32_t row) {
        rig->bartender().column = column;
        rig->bartender().row = row;
    }

    // Seats a guest of figure 0 who has had `served` drinks and waited `wait` ticks.
    Sprite* seatGuest(int t, int32_t served, int32_t wait) {
        auto* guest = new Sprite(&assets().guestSet);
        guest->setFrameRange(0, 0);
        scenes().playScene.addNode(guest);
        TableState& table = state().tables[t];
        table.guest = guest;
        table.drinksServed = served;
        table.glassesShown = 0;
        table.waitTicks = wait;
        return guest;
    }

    // Turns every dancer slot off, so that only the tables cost warnings.
    void benchDancers() {
        for (int32_t& timer : state().dancerTimers) timer = -1;
    }

    // The bartender's step followed by the tables, as a play tick runs them.
    void serveAndWait() {
        rig->bartenderStep();
        rig->updateTables();
    }

    platform::headless::Backend* backend = nullptr;
    std::unique_ptr<BarGame> game;
    std::unique_ptr<GameRig> rig;
};

}  // namespace zorvik
