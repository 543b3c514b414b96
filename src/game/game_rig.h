#pragma once
// The inside of a game, for the tests and the benchmarks: they set up one position, run
// one step of the rules and read the outcome from view() and scenes(). The program never
// uses it.
#include "game/bar_game.h"

namespace zorvik {

class GameRig {
public:
    explicit GameRig(BarGame& g) : game(g) {}

    PlayState& state() { return game.play; }
    GameScenes& scenes() { return game.gameScenes; }
    GameAssets& assets() { return game.gameAssets; }
    GameSounds& sounds() { return game.gameSounds; }
    BartenderPosition& bartender() { return game.bartender; }
    GameRandom& random() { return game.random; }

    void newRound() { game.newRound(); }
    void playTick() { game.playTick(); }
    void bartenderStep() { game.bartenderStep(); }
    void guestArrival() { game.guestArrival(); }
    void updateTables() { game.updateTables(); }
    void startMusic() { game.startMusic(); }
    void neonSign() { game.neonSign(); }
    void updateDancers() { game.updateDancers(); }
    int32_t danceThreshold() const { return game.danceThreshold(); }

private:
    BarGame& game;
};

}  // namespace zorvik
