#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/loop_tap.h"
#include "record/recording.h"

namespace zorvik {

class BarGame;
class GuardedCounter;

namespace record {

// Listens to one game object and writes down each game it plays, from the tick that
// takes the start command to the stopwatch's stop after the game is over. Attach it with
// `attach`; finished recordings go to `onFinished` (or pile up in `finished`).
class Recorder : public LoopTap {
public:
    Recorder() = default;
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void attach(BarGame& game);
    void detach();
    // The game is going away (the program ends): a game in progress is handed over as
    // cut short.
    void finish();

    // Called with each recording as it is complete; when unset they are kept in `finished`.
    std::function<void(Recording&&)> onFinished;
    std::vector<Recording> finished;
    // The run's best score, kept with each game's start; null: 0.
    const GuardedCounter* best = nullptr;
    // The wall clock for a recording's start, seconds since 1970; unset: the system's.
    std::function<uint64_t()> wallClock;

    bool recording() const { return active; }

    uint32_t reading(GameLoop& loop, ClockUse use, uint32_t now) override;
    void tickBegins(GameLoop& loop) override;
    void polled(GameLoop& loop, InputDevice& input) override;
    void beforeUpdate(GameLoop& loop) override;
    void tickEnds(GameLoop& loop) override;

private:
    void begin();
    void hand(bool cutShort);
    void captureResult();

    BarGame* game = nullptr;
    bool active = false;
    bool gameOver = false;      // the game is over; the stopwatch's stop ends the recording
    bool cutAfterTick = false;  // the result is already that of the last tick
    Recording current;
    OpWriter writer{current.ops};
    uint64_t gamesEndedBefore = 0;

    // This tick, kept whether or not a recording runs: its first tick is known only at
    // its end.
    uint8_t keys = 0;
    bool roundStarted = false;
    int32_t roundStartOffset = 0;
    int32_t roundClockOffset = 0;
    bool timeUpAtBegin = false;
    bool startPending = false;
    StartState pendingStart;

    // What the shell may change between ticks; a change is the shell's new game.
    struct Between {
        const void* requested = nullptr;
        int32_t score = 0, level = 0, warnings = 0;
        bool idle = false;
    };
    Between between() const;
    Between atTickEnd;
};

}  // namespace record
}  // namespace zorvik
