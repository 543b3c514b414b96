#pragma once
// The bar game object: its flow through the title, the rounds, the round ends and the
// game over, and the rules of play that run once per tick. The scene builder makes what it
// shows (game_scenes.h); view() is the read-only picture of its state.
#include <cstdint>

#include "engine/game_loop.h"
#include "game/bartender.h"
#include "game/game_scenes.h"
#include "game/game_view.h"
#include "game/play_state.h"
#include "game/random.h"

namespace zorvik {

class AppState;

class BarGame : public GameLoop {
public:
    // The shell builds it, runs it through GameLoop, reads its score, view and scenes, and
    // points the sound-effects switch at its own.
    explicit BarGame(AppState* state);
    ~BarGame() override;
    BarGame(const BarGame&) = delete;
    BarGame& operator=(const BarGame&) = delete;

    void update() override;
    // Back to the title, with the counters of a new game.
    void newGame();

    int32_t score() const { return gameScenes.scoreCounter->get(); }
    int32_t level() const { return gameScenes.levelCounter->get(); }
    int32_t warningsLeft() const { return gameScenes.warningsCounter->get(); }
    GameView view() const;
    const GameScenes& scenes() const { return gameScenes; }
    const GameAssets& assets() const { return gameAssets; }

    // The score of the game in play and of the one that ended last go to 0 (the player
    // cleared his scores).
    void clearScores();
    // The shell has taken the last game's score.
    void forgetLastGameScore() { play.lastGameScore = 0; }
    // Holds the current scene (the game-over scene while none is current) for `ticks`
    // ticks: the keys that answered a dialog over it must not act on it.
    void holdPicture(uint32_t ticks);
    // The player's sound-effects switch; null means on.
    void setSoundEffectsSwitch(const bool* on) { soundEffectsSwitch = on; }

    // What a game inherits from the games before it in the same run, beyond its keys: a
    // recording keeps it with the game and a re-play puts it back (src/record/).
    struct Inheritance {
        uint32_t randomState = 0;
        bool neonLit = false;  // the neon sign's flicker depends on it
        // The play, round-end and game-over scenes' holds: a scene left during a hold, or
        // never shown, waits when it comes back.
        struct Hold {
            bool onHold = true;
            uint32_t ticks = 0;
        };
        Hold holds[3];
    };
    Inheritance inheritance() const;
    void inherit(const Inheritance& from);

private:
    friend class GameRig;  // the tests' and benchmarks' way in (game_rig.h)

    // The flow: one of these per tick, by the current scene.
    void titleTick();
    void playTick();
    void roundEndTick();
    void gameOverTick();
    void newRound();
    void continueAfterBox();

    // Steps of a play tick, in bartender.cpp, guests.cpp and dancers.cpp.
    void bartenderStep();
    void guestArrival();
    void serve(int t);
    void updateTables();
    void guestGivesUp(int t);
    void neonSign();
    void startMusic();
    void updateDancers();
    void dancerGivesUp(int d);
    // The dancers' patience: 300 up to level 10, then 300 / (level - 10).
    int32_t danceThreshold() const;

    uint32_t nextRandom() { return random.next(); }

    // Declared in this order so that the sets outlive every node that shows them.
    GameAssets gameAssets;
    GameScenes gameScenes;
    GameSounds gameSounds;
    PlayState play;
    BartenderPosition bartender;
    GameRandom random;
    const bool* soundEffectsSwitch = nullptr;
};

}  // namespace zorvik
