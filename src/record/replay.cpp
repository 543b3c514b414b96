// Re-playing a recording: the recorded keys and readings in place of the keyboard and the
// clock, and the checks that the readings could come from a real run of the game.
#include "record/replay.h"

#include <utility>

#include "engine/game_loop.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/bar_game.h"
#include "ui/main_window.h"

namespace zorvik::record {

namespace {

// A pass runs at most this many ticks before the loop drops its backlog.
constexpr uint32_t kPassTicks = GameLoop::kMaxCatchUpTicks;

}  // namespace

const char* verdictName(Verdict v) {
    switch (v) {
        case Verdict::Match: return "match";
        case Verdict::Mismatch: return "mismatch";
        case Verdict::Refused: return "refused";
    }
    return "refused";
}

// While the replay steps, the program-wide values the game uses are the replay's own.
class ReplayGlobals {
public:
    ReplayGlobals(InputState& input, uint32_t& playTime) : in(input), time(playTime) {
        std::swap(inputState, in);
        std::swap(playTimeThisRun, time);
        window = mainWindow;
        mainWindow = nullptr;  // a title tick's start command must not reach the player's
    }
    ~ReplayGlobals() {
        mainWindow = window;
        std::swap(playTimeThisRun, time);
        std::swap(inputState, in);
    }
    ReplayGlobals(const ReplayGlobals&) = delete;
    ReplayGlobals& operator=(const ReplayGlobals&) = delete;

private:
    InputState& in;
    uint32_t& time;
    MainWindow* window;
};

Replay::Replay(const Recording& recording, BarGame& g) : rec(recording), game(g), ops(rec.ops) {
    game.tap = this;
    game.setSoundEffectsSwitch(&effectsOn);
    ReplayGlobals globals(input, playTime);
    // A new game on the title, as the player's game stood when the start command came.
    game.newGame();
    for (int i = 0; i < 1000; ++i) {
        const Scene& title = game.scenes().titleScene;
        if (game.currentScene() == &title && !title.onHold) break;
        game.runTick();
    }
    warmingUp = false;
    BarGame::Inheritance in;
    in.randomState = rec.start.randomState;
    in.neonLit = rec.start.neonLit;
    for (int i = 0; i < 3; ++i) in.holds[i] = {rec.start.holds[i].onHold, rec.start.holds[i].ticks};
    game.inherit(in);
    game.baseTime = rec.start.baseTime;
    game.tickCount = rec.start.tickCount;
    game.startRequested = true;
    game.playing = false;
    game.stopwatchRunning = false;
    game.stopwatchStart = 0;
    playTimeThisRun = rec.start.playTime;
    gamesEndedBefore = game.view().gamesEnded;
}

Replay::~Replay() {
    if (game.tap == this) game.tap = nullptr;
}

uint32_t Replay::schedule() const { return game.baseTime + game.tickCount * game.tickLength; }

std::string Replay::atTick() const { return " at tick " + std::to_string(ticks + 1); }

void Replay::refuse(std::string why) {
    if (finished) return;
    verdict = Verdict::Refused;
    reason = std::move(why);
    finished = true;
}

void Replay::mismatch(std::string why) {
    if (verdict != Verdict::Match) return;
    verdict = Verdict::Mismatch;
    reason = std::move(why);
}

bool Replay::use(uint32_t absolute, const char* what) {
    if (haveReading && int32_t(absolute - lastReading) < 0 && verdict == Verdict::Match) {
        refuse(std::string("the clock readings go backwards") + atTick() + " (" + what + ")");
        return false;
    }
    lastReading = absolute;
    haveReading = true;
    return true;
}

uint32_t Replay::reading(GameLoop&, ClockUse what, uint32_t now) {
    if (warmingUp) return now;
    const uint32_t sched = schedule();
    auto stored = [&](bool& pending, int32_t offset, const char* name) {
        pending = false;
        const uint32_t at = sched + uint32_t(offset);
        // A tick runs only once its time has come, so an honest reading is never early.
        if (offset < 1 && verdict == Verdict::Match)
            refuse(std::string("a clock reading") + atTick() + " is behind the tick schedule (" +
                   name + ")");
        use(at, name);
        return at;
    };
    switch (what) {
        case ClockUse::RoundStart:
            if (pendingStart) return stored(pendingStart, startOffset, "round start");
            mismatch("the re-played game starts a round" + atTick() + ", the recording does not");
            break;
        case ClockUse::RoundClock:
            if (pendingTimeUp) {
                timeUpUsed = true;
                return stored(pendingTimeUp, timeUpOffset, "round end");
            }
            break;
        default: return eventReading;
    }
    // A reading the recording leaves out did not decide anything: the earliest one that
    // an honest run could have made stands in for it.
    uint32_t earliest = sched + 1;
    if (haveReading && int32_t(lastReading - earliest) > 0) earliest = lastReading;
    lastReading = earliest;
    haveReading = true;
    return earliest;
}

void Replay::tickBegins(GameLoop&) {
    if (warmingUp) return;
    timeUpAtBegin = game.scenes().roundClock.timeUp;
    timeUpUsed = false;
    roundStarted = pendingStart;
    // The stopwatch follows `playing` at the start of the next pass, and a pass runs at
    // most a burst of ticks.
    if (game.playing != game.stopwatchRunning) {
        // The game's flow decides where the stopwatch changes: a recording that does not
        // follow it is of another game.
        if (++stopwatchOwed > kPassTicks)
            mismatch("the re-played game's stopwatch " +
                     std::string(game.playing ? "starts" : "stops") + atTick() +
                     ", the recording's does not");
    } else {
        stopwatchOwed = 0;
    }
}

void Replay::polled(GameLoop&, InputDevice& in) { unpackKeys(warmingUp ? 0 : keys, in); }

void Replay::tickEnds(GameLoop&) {
    if (warmingUp) return;
    if (pendingStart) {
        mismatch("the recording starts a round" + atTick() + ", the re-played game does not");
        pendingStart = false;
    }
    if (pendingTimeUp) {
        mismatch("the recording ends a round" + atTick() + ", the re-played game does not");
        pendingTimeUp = false;
    }
    const bool timeUp = game.scenes().roundClock.timeUp;
    const bool timeUpNow = timeUp && (!timeUpAtBegin || roundStarted);
    if (timeUpUsed && !timeUp)
        mismatch("the recording ends a round" + atTick() + ", the re-played game does not");
    if (timeUpNow && !timeUpUsed && verdict == Verdict::Match) {
        // Even the earliest readings an honest run could make have run the round's time
        // out: the recording gives the round more ticks than its time allows.
        refuse("the round ending" + atTick() + " lasts longer than its time allows");
    }
    ++ticks;
    ++ticksSinceEvent;
    ++ticksSinceTakeBack;
    const GameView v = game.view();
    digest.add(v);
    if (!gameOver && v.gamesEnded != gamesEndedBefore) {
        gameOver = true;
        atEnd.score = v.lastGameScore;
        atEnd.level = v.lastGameLevel;
        atEnd.warnings = v.warnings;
    }
}

void Replay::takeBack() {
    // An honest re-base takes a tick back only after a dialog shorter than a tick, which
    // no player manages twice in a second; each one would give the game a free tick.
    if (ticksSinceTakeBack < kPassTicks && verdict == Verdict::Match)
        refuse("re-bases" + atTick() + " take back ticks less than a second apart");
    ticksSinceTakeBack = 0;
}

void Replay::event(const Op& o) {
    using Kind = Op::Kind;
    const uint32_t sched = schedule();
    eventReading = sched + uint32_t(o.offset);
    const bool checking = verdict == Verdict::Match;
    switch (o.kind) {
        case Kind::RoundStart:
        case Kind::TimeUp: {
            bool& pending = o.kind == Kind::RoundStart ? pendingStart : pendingTimeUp;
            if (pending) {
                refuse("the file is damaged (two round-clock readings for one tick" + atTick() +
                       ")");
                return;
            }
            pending = true;
            (o.kind == Kind::RoundStart ? startOffset : timeUpOffset) = o.offset;
            return;
        }
        case Kind::Stopwatch:
            if (game.isPaused()) {
                if (checking)
                    refuse("a stopwatch reading" + atTick() + " while the game is paused");
                return;
            }
            if (game.playing == game.stopwatchRunning) {
                mismatch("the recording's stopwatch " +
                         std::string(game.stopwatchRunning ? "stops" : "starts") + atTick() +
                         ", the re-played game's does not");
                return;
            }
            use(eventReading, "stopwatch");
            game.stopwatchStep(eventReading);
            break;
        case Kind::Rebase:
            if (o.offset <= -int32_t(game.tickLength) && checking) {
                refuse("a re-base" + atTick() + " takes back more than one tick");
                return;
            }
            if (o.offset < 0) takeBack();
            use(eventReading, "re-base");
            game.rebase();
            break;
        case Kind::Backlog:
            if ((ticksSinceEvent < kPassTicks || o.offset < 1) && checking) {
                refuse("the loop drops a backlog" + atTick() + " where it has none");
                return;
            }
            use(eventReading, "backlog");
            game.rebase();
            break;
        case Kind::Pause:
            if (game.isPaused()) {
                if (checking) refuse("a pause" + atTick() + " while the game is paused");
                return;
            }
            if (game.idle) {
                // Only a game in progress pauses.
                mismatch("the recording pauses" + atTick() + ", where the re-played game is over");
                return;
            }
            use(eventReading, "pause");
            pausedAt = eventReading;
            game.pause();
            break;
        case Kind::Resume: {
            if (!game.isPaused()) {
                if (checking) refuse("a resume" + atTick() + " where the game is not paused");
                return;
            }
            use(eventReading, "resume");
            const uint32_t before = game.tickCount;
            game.resume();
            if (game.tickCount < before) {
                // The paused pass sleeps, so a pause lasts at least a tick.
                if (int32_t(eventReading - pausedAt) < int32_t(game.tickLength) && checking)
                    refuse("a pause" + atTick() + " shorter than a tick takes back a tick");
                takeBack();
            }
            break;
        }
        case Kind::NewGame: game.newGame(); break;
        case Kind::Ticks:
        case Kind::Repeat:
        case Kind::Keys: return;
    }
    ticksSinceEvent = 0;
}

bool Replay::step() {
    if (finished) return false;
    ReplayGlobals globals(input, playTime);
    while (!finished) {
        if (runLeft > 0) {
            if (game.isPaused()) {
                refuse("the recording runs ticks" + atTick() + " while the game is paused");
                break;
            }
            --runLeft;
            game.runTick();
            return true;
        }
        Op o;
        std::string why;
        if (!ops.next(o, why)) {
            if (!why.empty())
                refuse(why);
            else
                finish();
            break;
        }
        if (o.kind == Op::Kind::Keys) {
            lastKeys = o.keys;
            keys = o.keys;
            runLeft = 1;
        } else if (o.kind == Op::Kind::Ticks || o.kind == Op::Kind::Repeat) {
            keys = o.kind == Op::Kind::Repeat ? lastKeys : withoutEdges(lastKeys);
            runLeft = o.ticks;
        } else {
            event(o);
        }
    }
    return false;
}

Verdict Replay::run() {
    while (step()) {}
    return verdict;
}

Result Replay::replayedAt(uint32_t runTime) const {
    Result r;
    r.ended = gameOver;
    r.score = gameOver ? atEnd.score : game.score();
    r.level = gameOver ? atEnd.level : game.level();
    r.warnings = gameOver ? atEnd.warnings : game.warningsLeft();
    r.ticks = ticks;
    r.playTime = runTime - rec.start.playTime;
    return r;
}

Result Replay::replayed() const { return replayedAt(playTime); }

void Replay::finish() {
    finished = true;
    if (verdict != Verdict::Match) return;
    // Inside a step the run's play time is the program-wide one.
    const Result got = replayedAt(playTimeThisRun);
    const Result& want = rec.result;
    auto differs = [&](const char* what, int64_t a, int64_t b) {
        if (a == b) return false;
        mismatch(std::string("the re-played game ends with ") + what + " " + std::to_string(a) +
                 ", the recording says " + std::to_string(b));
        return true;
    };
    if (got.ended != want.ended) {
        mismatch(got.ended ? "the re-played game is over, the recording says it was cut short"
                           : "the re-played game is not over, the recording says it is");
        return;
    }
    if (differs("score", got.score, want.score) || differs("level", got.level, want.level) ||
        differs("warnings", got.warnings, want.warnings) ||
        differs("ticks", got.ticks, want.ticks) ||
        differs("play time", got.playTime, want.playTime)) {
        return;
    }
}

Verification verify(const uint8_t* data, size_t size, BarGame& game) {
    Verification v;
    Recording rec;
    if (!decode(data, size, rec, v.reason)) {
        v.verdict = Verdict::Refused;
        return v;
    }
    Replay replay(rec, game);
    v.verdict = replay.run();
    v.reason = replay.reason;
    v.replayed = replay.replayed();
    return v;
}

std::string describe(const Verification& v) {
    const Result& r = v.replayed;
    std::string line = "score=" + std::to_string(r.score) + " level=" + std::to_string(r.level) +
                       " warnings=" + std::to_string(r.warnings) +
                       " ticks=" + std::to_string(r.ticks) +
                       " playtime=" + std::to_string(r.playTime) + " " + verdictName(v.verdict);
    if (v.verdict != Verdict::Match) line += ": " + v.reason;
    return line;
}

}  // namespace zorvik::record
