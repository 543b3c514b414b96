#pragma once
// The facts of a game in play that the scenes do not hold: the tray, the bartender's
// action, the round's flags, each table's guest and each dancer's timer. The score, level
// and warnings live in their counters (game_scenes.h), which guard them.
#include <cstdint>

#include "game/game_scenes.h"

namespace zorvik {

class Sprite;

struct TableState {
    Sprite* guest = nullptr;   // the seated guest; the sprite belongs to the play scene
    int32_t drinksServed = 0;  // drinks counted as had; 3 = satisfied
    int32_t glassesShown = 0;  // drinks really served, as glasses on the table
    int32_t waitTicks = 0;
};

struct PlayState {
    bool roundClean = true;
    bool roundOver = false;
    bool boxPending = false;
    int32_t drinks = kTrayCapacity;
    int32_t actionCountdown = 0;
    // The bartender's cell when the current tick began, before his move; a guest waits
    // on while the bartender stands at his table.
    int32_t tickStartColumn = 0;
    int32_t tickStartRow = 0;
    TableState tables[kTables];
    // Ticks since the music, per dancer slot; -1 when the slot sits out the round.
    int32_t dancerTimers[kDancers] = {-1, -1, -1, -1};

    // The final score of the game that ended last, until the shell has compared it with
    // the best score (0 then). A key pressed in the very tick the game-over hold ends
    // starts a new game and clears the score before the shell looks; this keeps it.
    int32_t lastGameScore = 0;
    // Games that ended since construction, and the level the last one reached: the shell
    // enters each finished game in the high-score table once.
    uint64_t gamesEnded = 0;
    int32_t lastGameLevel = 0;

    // Guests created since construction (the one allocation of a play tick).
    uint64_t guestsCreated = 0;
    // Warnings taken since construction, by cause.
    uint64_t guestGiveUps = 0;
    uint64_t dancerGiveUps = 0;
};

}  // namespace zorvik
