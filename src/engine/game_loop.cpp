// The fixed-step loop: 40-millisecond ticks caught up against the clock, scene switches
// at tick boundaries, one draw per pass.
#include "engine/game_loop.h"

#include "engine/input.h"
#include "engine/loop_tap.h"
#include "engine/scene.h"
#include "graphics/image.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace zorvik {

uint32_t playTimeThisRun = 0;

namespace {
// The loop whose tick is running: the round clock's readings go through its tap.
GameLoop* tickingLoop = nullptr;
}  // namespace

uint32_t readGameClock(ClockUse use) {
    const uint32_t now = platform::clock().nowMs();
    GameLoop* loop = tickingLoop;
    return loop && loop->tap ? loop->tap->reading(*loop, use, now) : now;
}

GameLoop::GameLoop(AppState* state) : appState(state) {
    baseTime = platform::clock().nowMs();
    setTickLength(40);
}

uint32_t GameLoop::tapped(ClockUse use, uint32_t now) {
    return tap ? tap->reading(*this, use, now) : now;
}

void GameLoop::setTickLength(uint32_t ms) {
    tickLength = ms > 0 ? ms : 1;  // a zero length would divide by zero in rebase
    rebase();
}

void GameLoop::rebase() { rebaseAt(tapped(ClockUse::Rebase, platform::clock().nowMs())); }

void GameLoop::rebaseAt(uint32_t now) {
    // The ticks the elapsed time calls for count as run: time spent outside the loop (a
    // dialog, the start command) is skipped, not caught up in a burst.
    tickCount = (now - baseTime) / tickLength;
}

void GameLoop::pause() {
    if (paused) return;
    paused = true;
    pausedAt = tapped(ClockUse::Pause, platform::clock().nowMs());
}

void GameLoop::resume() {
    if (!paused) return;
    paused = false;
    const uint32_t now = tapped(ClockUse::Resume, platform::clock().nowMs());
    baseTime += now - pausedAt;
    // The stopwatch skips the paused time too, and adds the game's time when it always does.
    if (stopwatchRunning) stopwatchStart += now - pausedAt;
    // A re-base while paused (after a dialog) counted paused time as run: never sleep it off.
    if (tickCount * tickLength > now - baseTime) rebaseAt(now);
    // The key that resumed, and any held through the pause, must not act on the game:
    // one tick reads and forgets the taps, and held keys count as already held.
    inputState.reset();
    inputState.fireHeld = inputState.enterHeld = 1;
    inputState.previousRight = inputState.previousDown = 1;
    inputState.previousLeft = inputState.previousUp = 1;
}

void GameLoop::stopwatchStep(uint32_t now) {
    if (playing == stopwatchRunning) return;
    now = tapped(ClockUse::Stopwatch, now);
    if (playing) {
        stopwatchStart = now;
        stopwatchRunning = true;
    } else {
        playTimeThisRun += now - stopwatchStart;
        stopwatchStart = 0;
        stopwatchRunning = false;
    }
}

void GameLoop::runTick() {
    GameLoop* outer = tickingLoop;
    tickingLoop = this;
    if (tap) tap->tickBegins(*this);
    inputState.poll();
    if (tap) tap->polled(*this, inputState);
    if (requestedScene) {
        if (current) current->tick();
        if (requestedScene != current && (!current || !current->onHold)) {
            current = requestedScene;
            current->enter();
            inputState.reset();
        }
    }
    if (tap) tap->beforeUpdate(*this);
    update();
    ++tickCount;
    ++ticksRun;
    if (tap) tap->tickEnds(*this);
    tickingLoop = outer;
}

void GameLoop::run() {
    platform::Clock& clock = platform::clock();
    ticksLastPass = 0;

    if (paused) {
        clock.sleepMs(kPausedSleepMs);
        return;
    }
    stopwatchStep(clock.nowMs());

    clock.requestFinePeriod();

    uint32_t elapsed = clock.nowMs() - baseTime;
    uint32_t due = tickCount * tickLength;
    if (due > elapsed) {
        clock.sleepMs(due - elapsed);
    } else if (due < elapsed) {
        do {
            runTick();
            ++ticksLastPass;
            if (ticksLastPass >= kMaxCatchUpTicks) {
                // A machine slower than the ticks would never catch up: drop the backlog.
                const uint32_t now = clock.nowMs();
                if (tickCount * tickLength < now - baseTime)
                    rebaseAt(tapped(ClockUse::Backlog, now));
                break;
            }
        } while (tickCount * tickLength < clock.nowMs() - baseTime);
    }

    if (requestedScene && current) {
        screenImage.setPalette(current->palette.entries);
        current->draw();
    }
}

}  // namespace zorvik
