#pragma once
// A read-only snapshot of a game: what the headless runner prints in its state lines,
// and the few counts and flags that tests and the shell read besides.
#include <cstdint>

#include "game/game_scenes.h"

namespace zorvik {

struct GameView {
    enum class Screen { None, Title, Play, RoundEnd, GameOver };

    struct Table {
        bool seated = false;
        bool satisfied = false;  // had all his drinks and about to leave
        int32_t drinksServed = 0;
        int32_t glassesShown = 0;
        int32_t waitTicks = 0;
    };

    struct Dancer {
        bool onFloor = false;  // false: the slot sits out the round
        int32_t timer = -1;
        bool gaveUp = false;  // the skull shows
        bool asking = false;  // the notes show
    };

    // The facts of a state line.
    Screen screen = Screen::None;
    bool onHold = false;
    int32_t score = 0;
    int32_t level = 0;
    int32_t warnings = 0;
    int32_t drinks = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t actionCountdown = 0;
    Table tables[kTables];
    Dancer dancers[kDancers];
    bool neonLit = false;
    bool idle = false;
    bool paused = false;

    // Beyond the state line.
    bool roundClean = true;
    bool roundOver = false;
    bool boxPending = false;
    int32_t danceThreshold = 0;
    int32_t lastGameScore = 0;
    int32_t lastGameLevel = 0;
    uint64_t gamesEnded = 0;
    uint64_t guestsCreated = 0;
    uint64_t guestGiveUps = 0;
    uint64_t dancerGiveUps = 0;
};

// The screen's name in a state line: title, play, roundend, gameover or none.
const char* screenName(GameView::Screen screen);

}  // namespace zorvik
