#pragma once
#include <cstdint>

namespace zorvik {

class GameLoop;
class InputDevice;

// What a clock reading is used for. The loop and the round clock say so when they read,
// so that a recorder can keep the readings that shape a game and a replay can give them
// back.
enum class ClockUse : uint8_t {
    RoundStart,  // the round clock starts
    RoundClock,  // the round clock looks whether its time is up
    Stopwatch,   // the play-time stopwatch starts or stops
    Rebase,      // the shell re-bases the ticks (after a dialog, on the start command)
    Backlog,     // the loop drops a backlog it cannot catch up
    Pause,
    Resume,
};

// Where the game's inputs pass: the keyboard's values after each tick's poll and the
// clock readings that the loop and the game's own code use. A recorder writes them down;
// a replay replaces them. Every call is made on the main thread, at the moment the value
// is used.
class LoopTap {
public:
    virtual ~LoopTap() = default;
    // The reading the loop or the game uses in place of `now`.
    virtual uint32_t reading(GameLoop& loop, ClockUse use, uint32_t now) = 0;
    // The tick begins (before the keyboard is polled).
    virtual void tickBegins(GameLoop& loop) = 0;
    // The keyboard has been polled for this tick; a replay overwrites the values.
    virtual void polled(GameLoop& loop, InputDevice& input) = 0;
    // Right before the game's update (after the scene switch).
    virtual void beforeUpdate(GameLoop& loop) = 0;
    // The tick has run (the tick count is already raised).
    virtual void tickEnds(GameLoop& loop) = 0;
};

// A reading of the clock by the game's own code during one of its ticks (the round
// clock). Goes through the tap of the loop whose tick is running, if it has one.
uint32_t readGameClock(ClockUse use);

}  // namespace zorvik
