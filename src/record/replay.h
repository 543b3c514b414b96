#pragma once
#include <cstdint>
#include <string>

#include "engine/input.h"
#include "engine/loop_tap.h"
#include "record/play_digest.h"
#include "record/recording.h"

namespace zorvik {

class BarGame;

namespace record {

enum class Verdict : uint8_t { Match, Mismatch, Refused };
const char* verdictName(Verdict v);

// Plays a recording on a game object of its own, tick by tick, with the recorded keys and
// clock readings in place of the keyboard and the clock, and checks on the way that the
// readings could come from a real run of the game. The game must not have played since it
// was constructed. While the replay steps, the program-wide keyboard values, play time and
// main window are its own, so a game beside it (the player's) is not touched.
class Replay : public LoopTap {
public:
    Replay(const Recording& recording, BarGame& game);
    ~Replay() override;
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Runs the recording up to and including its next tick. False once it has ended, or
    // was refused; `verdict` and `reason` then say how it went.
    bool step();
    // Steps to the end and returns the verdict.
    Verdict run();

    bool done() const { return finished; }
    Verdict verdict = Verdict::Match;
    std::string reason;  // the first mismatch or the refusal

    // The re-played game as it stands: what `Result` holds for a recording.
    Result replayed() const;
    uint32_t ticksDone() const { return ticks; }
    // The program-wide tick number of the latest tick, as the recording's run counted it.
    uint32_t tickOrdinal() const { return rec.start.tickOrdinal + ticks; }
    // The play time the run had after the latest tick (the run's before the game, plus
    // this game's so far).
    uint32_t runPlayTime() const { return playTime; }
    // The fingerprint of the game re-played so far (see PlayDigest): the same for every
    // recording of this game, however its file is spelled.
    std::string playDigest() const { return digest.hex(); }

    uint32_t reading(GameLoop& loop, ClockUse use, uint32_t now) override;
    void tickBegins(GameLoop& loop) override;
    void polled(GameLoop& loop, InputDevice& input) override;
    void beforeUpdate(GameLoop& loop) override {}
    void tickEnds(GameLoop& loop) override;

private:
    void refuse(std::string why);
    void mismatch(std::string why);
    bool use(uint32_t absolute, const char* what);
    void event(const Op& o);
    void finish();
    void takeBack();
    Result replayedAt(uint32_t runTime) const;
    std::string atTick() const;
    uint32_t schedule() const;

    const Recording& rec;
    BarGame& game;
    OpReader ops;
    bool finished = false;
    bool warmingUp = true;
    uint8_t keys = 0;      // of the ticks being run
    uint8_t lastKeys = 0;  // of the last keys op
    uint32_t runLeft = 0;
    uint32_t ticks = 0;
    bool pendingStart = false, pendingTimeUp = false;
    bool timeUpAtBegin = false, timeUpUsed = false, roundStarted = false;
    uint32_t pausedAt = 0;
    int32_t startOffset = 0, timeUpOffset = 0;
    uint32_t eventReading = 0;
    bool haveReading = false;
    uint32_t lastReading = 0;
    uint32_t ticksSinceEvent = 0;
    uint32_t ticksSinceTakeBack = UINT32_MAX / 2;
    uint32_t stopwatchOwed = 0;
    uint64_t gamesEndedBefore = 0;
    bool gameOver = false;
    Result atEnd;
    PlayDigest digest;

    // The program-wide values that are the replay's own while it steps.
    InputState input;
    uint32_t playTime = 0;
    bool effectsOn = false;
};

// The outcome of re-playing a recording file: the verdict and the re-played result.
struct Verification {
    Verdict verdict = Verdict::Refused;
    std::string reason;
    Result replayed;
};

// Reads a recording file and re-plays it on `game` (see Replay), without drawing.
Verification verify(const uint8_t* data, size_t size, BarGame& game);
// One line: "score=S level=L warnings=W ticks=T playtime=P match" (or "mismatch: REASON",
// "refused: REASON").
std::string describe(const Verification& v);

}  // namespace record
}  // namespace zorvik
