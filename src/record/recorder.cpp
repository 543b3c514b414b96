// The recorder: the keys the game read in each tick and the clock readings that shape it,
// as the game uses them.
#include "record/recorder.h"

#include <ctime>

#include "engine/counter.h"
#include "engine/game_loop.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/bar_game.h"

namespace zorvik::record {

namespace {

// Signed milliseconds between a reading and the current tick's due time. With base 1000, 5 ticks
// of 50 ms and now 1240 it gives -10. The unsigned subtraction keeps this right when the clock
// wraps.
int32_t fromSchedule(const GameLoop& loop, uint32_t now) {
    return int32_t(now - (loop.baseTime + loop.tickCount * loop.tickLength));
}

}  // namespace

Recorder::~Recorder() { detach(); }

// The snapshot gives the first tickBegins a state of this game to compare with, not one left from
// an earlier game.
void Recorder::attach(BarGame& g) {
    detach();
    game = &g;
    g.tap = this;
    atTickEnd = between();
}

// Drops a recording in progress without handing it over; call finish() first to keep it. The tap
// is cleared only if it is still this recorder, so another one attached since stays in place.
void Recorder::detach() {
    if (!game) return;
    if (game->tap == this) game->tap = nullptr;
    game = nullptr;
    active = false;
}

void Recorder::finish() {
    if (active) hand(true);
}

Recorder::Between Recorder::between() const {
    Between b;
    if (!game) return b;
    b.requested = game->requestedScene;
    b.score = game->score();
    b.level = game->level();
    b.warnings = game->warningsLeft();
    b.idle = game->idle;
    return b;
}

// Returns the clock value unchanged. The two round readings are only stored, because tickEnds
// decides whether they matter; the others go into the op stream at once, ahead of the tick they
// belong to.
uint32_t Recorder::reading(GameLoop& loop, ClockUse use, uint32_t now) {
    const int32_t offset = fromSchedule(loop, now);
    switch (use) {
        case ClockUse::RoundStart:
            roundStarted = true;
            roundStartOffset = offset;
            break;
        case ClockUse::RoundClock: roundClockOffset = offset; break;
        case ClockUse::Stopwatch:
            if (!active) break;
            writer.reading(op::kStopwatch, offset);
            // The run's total does not hold the last stretch yet, so it is added here: total
            // 60000, stretch 5000, total at the start 40000 gives 25000.
            if (gameOver && !loop.playing) {
                // The stop that adds the finished game's last stretch to the play time.
                current.result.playTime =
                    playTimeThisRun + (now - loop.stopwatchStart) - current.start.playTime;
                hand(false);
            }
            break;
        case ClockUse::Rebase:
            if (active) writer.reading(op::kRebase, offset);
            break;
        case ClockUse::Backlog:
            if (active) writer.reading(op::kBacklog, offset);
            break;
        case ClockUse::Pause:
            if (active) writer.reading(op::kPause, offset);
            break;
        case ClockUse::Resume:
            if (active) writer.reading(op::kResume, offset);
            break;
    }
    return now;
}

// Compares the game with the snapshot from the end of the last tick; a difference means something
// changed it between ticks.
void Recorder::tickBegins(GameLoop&) {
    roundStarted = false;
    timeUpAtBegin = game->scenes().roundClock.timeUp;
    startPending = false;
    if (active) {
        const Between now = between();
        const Between& was = atTickEnd;
        if (now.requested != was.requested || now.score != was.score || now.level != was.level ||
            now.warnings != was.warnings || now.idle != was.idle) {
            // After the game is over its result is already captured, so the new game is only
            // marked in the stream and the recording runs on to the stopwatch's stop.
            if (gameOver) {
                writer.newGame();
            } else {
                // A new game in the middle of one: that game is cut short as the last tick
                // left it.
                current.result.score = was.score;
                current.result.level = was.level;
                current.result.warnings = was.warnings;
                // The game already holds the new game's figures; the flag keeps hand() from
                // capturing them over those just set.
                cutAfterTick = true;
                hand(true);
                cutAfterTick = false;
            }
        }
    }
}

void Recorder::polled(GameLoop&, InputDevice& input) { keys = packKeys(input); }

void Recorder::beforeUpdate(GameLoop& loop) {
    // The title takes the start command in this update; its random state and schedule
    // are the game's start.
    if (active || !game->startRequested || game->stopwatchRunning) return;
    // Taken before the update, which may change these values. It is only a candidate until
    // tickEnds sees that the start was accepted.
    startPending = true;
    pendingStart = StartState{};
    const BarGame::Inheritance in = game->inheritance();
    pendingStart.randomState = in.randomState;
    pendingStart.baseTime = loop.baseTime;
    pendingStart.tickCount = loop.tickCount;
    pendingStart.bestScore = best ? uint32_t(best->get()) : 0;
    pendingStart.playTime = playTimeThisRun;
    pendingStart.tickOrdinal = loop.ticksRun;
    pendingStart.neonLit = in.neonLit;
    for (int i = 0; i < 3; ++i) pendingStart.holds[i] = {in.holds[i].onHold, in.holds[i].ticks};
}

void Recorder::begin() {
    current = Recording{};
    current.start = pendingStart;
    current.start.startedAt = wallClock ? wallClock() : uint64_t(std::time(nullptr));
    writer.restart();
    active = true;
    gameOver = false;
    gamesEndedBefore = game->view().gamesEnded;
}

void Recorder::tickEnds(GameLoop&) {
    // The request is gone and the play scene is asked for, so the start was taken. Recording
    // begins before the writes below, which makes this tick the first one recorded.
    if (!active && startPending && !game->startRequested &&
        game->requestedScene == &game->scenes().playScene) {
        begin();
    }
    if (active) {
        // Round readings must precede the tick's keys in the stream. A time-up is written only in
        // the tick that finds it: one already set at the beginning counts again only if a round
        // started in this tick.
        if (roundStarted) writer.reading(op::kRoundStart, roundStartOffset);
        // The reading that found the time up is the one that decides the round's end.
        if (game->scenes().roundClock.timeUp && (!timeUpAtBegin || roundStarted))
            writer.reading(op::kTimeUp, roundClockOffset);
        writer.tick(keys);
        ++current.result.ticks;
        // The count of ended games moves once per game, and gameOver then blocks a second capture,
        // so later play cannot alter the result.
        if (!gameOver && game->view().gamesEnded != gamesEndedBefore) {
            gameOver = true;
            captureResult();
        }
        if (current.result.ticks >= kMaxTicks) hand(true);
    }
    // Taken last, and also while nothing is recorded, so that tickBegins compares with the newest
    // state.
    atTickEnd = between();
}

void Recorder::captureResult() {
    Result& r = current.result;
    r.ended = gameOver;
    const GameView v = game->view();
    r.score = gameOver ? v.lastGameScore : game->score();
    r.level = gameOver ? v.lastGameLevel : game->level();
    r.warnings = game->warningsLeft();
}

// Clearing active first makes a nested call, such as finish() from onFinished, return at once. The
// writer is flushed before the recording is moved out.
void Recorder::hand(bool cutShort) {
    if (!active) return;
    active = false;
    writer.flush();
    if (cutShort) {
        // Skipped when the result is already fixed, by the game's end or by tickBegins.
        if (!gameOver && !cutAfterTick) captureResult();
        current.result.playTime = playTimeThisRun - current.start.playTime;
    }
    if (onFinished)
        onFinished(std::move(current));
    else
        finished.push_back(std::move(current));
    // The moved-from recording is replaced before the writer starts over.
    current = Recording{};
    writer.restart();
}

}  // namespace zorvik::record
