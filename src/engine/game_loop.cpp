// The fixed-step loop: 40-millisecond ticks caught up against the clock, scene switches
// at tick boundaries, one draw per pass.
#include "engine/game_loop.h"

#include "engine/input.h"
#include "engine/scene.h"
#include "graphics/image.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace zorvik {

uint32_t playTimeThisRun = 0;

GameLoop::GameLoop(AppState* state) : appState(state) {
    baseTime = platform::clock().nowMs();
    setTickLength(40);
}

void GameLoop::setTickLength(uint32_t ms) {
    tickLength = ms > 0 ? ms : 1;  // a zero length would divide by zero in rebase
    rebase();
}

void GameLoop::rebase() {
    // The ticks the elapsed time calls for count as run: time spent outside the loop (a
    // dialog, the start command) is skipped, not caught up in a burst.
    tickCount = (platform::clock().nowMs() - baseTime) / tickLength;
}

void GameLoop::pause() {
    if (paused) return;
    paused = true;
    pausedAt = platform::clock().nowMs();
}

void GameLoop::resume() {
    if (!paused) return;
    paused = false;
    const uint32_t now = platform::clock().nowMs();
    baseTime += now - pausedAt;
    // The stopwatch skips the paused time too, and adds the game's time when it always does.
    if (stopwatchRunning) stopwatchStart += now - pausedAt;
    // A re-base while paused (after a dialog) counted paused time as run: never sleep it off.
    if (tickCount * tickLength > now - baseTime) rebase();
    // The key that resumed, and any held through the pause, must not act on the game:
    // one tick reads and forgets the taps, and held keys count as already held.
    inputState.reset();
    inputState.fireHeld = inputState.enterHeld = 1;
    inputState.previousRight = inputState.previousDown = 1;
    inputState.previousLeft = inputState.previousUp = 1;
}

void GameLoop::run() {
    platform::Clock& clock = platform::clock();
    ticksLastPass = 0;

    uint32_t now = clock.nowMs();
    if (paused) {
        clock.sleepMs(kPausedSleepMs);
        return;
    }
    if (playing) {
        if (!stopwatchRunning) {
            stopwatchStart = now;
            stopwatchRunning = true;
        }
    } else if (stopwatchRunning) {
        playTimeThisRun += now - stopwatchStart;
        stopwatchStart = 0;
        stopwatchRunning = false;
    }

    clock.requestFinePeriod();

    uint32_t elapsed = clock.nowMs() - baseTime;
    uint32_t due = tickCount * tickLength;
    if (due > elapsed) {
        clock.sleepMs(due - elapsed);
    } else if (due < elapsed) {
        do {
            inputState.poll();
            if (requestedScene) {
                if (current) current->tick();
                if (requestedScene != current && (!current || !current->onHold)) {
                    current = requestedScene;
                    current->enter();
                    inputState.reset();
                }
            }
            update();
            ++tickCount;
            ++ticksLastPass;
            if (ticksLastPass >= kMaxCatchUpTicks) {
                // A machine slower than the ticks would never catch up: drop the backlog.
                if (tickCount * tickLength < clock.nowMs() - baseTime) rebase();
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
