#pragma once
#include <cstdint>

namespace zorvik {

class AppState;
class LoopTap;
enum class ClockUse : uint8_t;
class Scene;

// Play time of this run in milliseconds: the time during which `playing` was true.
extern uint32_t playTimeThisRun;

// Fixed 40-millisecond ticks with catch-up, scene switching at tick boundaries and one
// draw per pass.
class GameLoop {
public:
    // A stalled machine never runs more than this many ticks in one pass; the loop then
    // re-bases instead of building a backlog.
    static constexpr uint32_t kMaxCatchUpTicks = 25;

    explicit GameLoop(AppState* state);
    virtual ~GameLoop() = default;
    virtual void update() = 0;

    void run();
    // One tick: poll, scene switch, the game's update. `run` calls it as the clock
    // demands; a replay calls it once per recorded tick.
    void runTick();
    // Starts or stops the play-time stopwatch as `playing` says, at the start of a pass.
    void stopwatchStep(uint32_t now);
    void rebase();
    // While paused no tick runs, nothing is drawn (the last picture stays) and play time
    // does not count. Resuming re-bases: the paused time is skipped, not caught up, and the
    // part of a tick that had passed when the pause began is kept, so the game goes on
    // exactly as if it had never paused. Keys held or pressed while paused reach the game
    // only once pressed again.
    void pause();
    void resume();
    bool isPaused() const { return paused; }
    void setTickLength(uint32_t ms);
    void requestScene(Scene* scene) { requestedScene = scene; }
    Scene* currentScene() const { return current; }

    bool startRequested = false;
    bool awaitingStart = false;
    bool idle = false;
    bool playing = false;
    AppState* appState;
    uint32_t tickCount = 0;
    uint32_t tickLength = 40;
    uint32_t baseTime = 0;
    Scene* current = nullptr;
    Scene* requestedScene = nullptr;
    uint32_t stopwatchStart = 0;
    // Whether the stopwatch runs; kept apart from `stopwatchStart` because the clock may
    // read 0 at the moment counting starts.
    bool stopwatchRunning = false;
    // Ticks run in the latest pass (for tests and the benchmarks).
    uint32_t ticksLastPass = 0;
    // Ticks run since construction; never re-based.
    uint32_t ticksRun = 0;
    // Sees the inputs and clock readings the game uses; null when nobody listens.
    LoopTap* tap = nullptr;
    // How long a paused pass sleeps: the paused program waits on the window, not the CPU.
    static constexpr uint32_t kPausedSleepMs = 100;

private:
    void rebaseAt(uint32_t now);
    uint32_t tapped(ClockUse use, uint32_t now);

    bool paused = false;
    uint32_t pausedAt = 0;
};

}  // namespace zorvik
