#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

class InputDevice;

namespace record {

// The file format of a recorded game (docs/recording.md has the full description).
constexpr uint8_t kMagic[4] = {'Z', 'V', 'R', 0x1A};
constexpr uint16_t kFormatVersion = 1;
// Raised whenever a change to the game could make a recorded game play differently; a
// reader refuses another rules version instead of re-playing it wrongly.
constexpr uint16_t kRulesVersion = 1;
constexpr size_t kMaxFileBytes = size_t(1) << 20;
constexpr uint32_t kMaxTicks = 2'160'000;  // 24 hours of 40 ms ticks
constexpr uint32_t kTickLength = 40;
constexpr size_t kHeaderBytes = 84;
constexpr size_t kChecksumBytes = 4;

// What a game starts from: the state that carries over from the games before it in the
// same run of the program, and the tick schedule at its first tick.
struct StartState {
    uint32_t randomState = 0;
    uint32_t baseTime = 0;
    uint32_t tickCount = 0;
    uint32_t bestScore = 0;
    uint32_t playTime = 0;     // the run's play time before this game, milliseconds
    uint32_t tickOrdinal = 0;  // ticks the program ran before this game's first tick
    uint64_t startedAt = 0;    // wall clock at the start, seconds since 1970 (UTC); 0 unknown
    bool neonLit = false;      // the neon sign as the game before left it; it weighs its flicker
    // The play, round-end and game-over scenes' holds as the game before left them: a
    // scene that was never current, or was left during a hold, waits when it comes back.
    struct Hold {
        bool onHold = true;
        uint32_t ticks = 0;
    };
    Hold holds[3];
};

// How the game ended: the score, level and warnings of the tick in which it was over
// (or of the last tick, for a game cut short), the ticks recorded and the play time the
// game added to the run's.
struct Result {
    bool ended = false;  // the game was over; false: cut short (new game, program closed)
    int32_t score = 0;
    int32_t level = 0;
    int32_t warnings = 0;
    uint32_t ticks = 0;
    uint32_t playTime = 0;
};

struct Recording {
    StartState start;
    Result result;
    std::vector<uint8_t> ops;  // the inputs, in the op stream described below
};

// The op stream: one byte per op, some followed by a number.
//   0x00-0x7F  n+1 ticks with the keys unchanged
//   0x80-0xD0  the keys change to (byte - 0x80), and one tick runs with them
//   0xE0 o     the round clock starts in the next tick: reading = schedule + o
//   0xE1 o     the round clock's time is up in the next tick: reading = schedule + o
//   0xE2 o     the play-time stopwatch starts or stops: reading = schedule + o
//   0xE3 o     the shell re-bases the ticks (after a dialog): reading = schedule + o
//   0xE4 o     the loop drops a backlog it cannot catch up: reading = schedule + o
//   0xE5 o     pause: reading = schedule + o
//   0xE6 o     resume: reading = schedule + o
//   0xE7 n     n ticks with the keys unchanged (n > 128)
//   0xE8       the shell begins a new game (the menu's New game, F1)
// The schedule is baseTime + tickCount * 40 of the loop at that moment; o is a signed
// number in zigzag form, n an unsigned one, both as LEB128 varints.
namespace op {
constexpr uint8_t kShortRunLast = 0x7F;
constexpr uint8_t kKeysFirst = 0x80;
constexpr uint8_t kKeyStates = 81;
constexpr uint8_t kRoundStart = 0xE0;
constexpr uint8_t kTimeUp = 0xE1;
constexpr uint8_t kStopwatch = 0xE2;
constexpr uint8_t kRebase = 0xE3;
constexpr uint8_t kBacklog = 0xE4;
constexpr uint8_t kPause = 0xE5;
constexpr uint8_t kResume = 0xE6;
constexpr uint8_t kLongRun = 0xE7;
constexpr uint8_t kNewGame = 0xE8;
}  // namespace op

// One op as read back.
struct Op {
    enum class Kind : uint8_t {
        Ticks, Keys, RoundStart, TimeUp, Stopwatch, Rebase, Backlog, Pause, Resume, NewGame
    };
    Kind kind = Kind::Ticks;
    uint32_t ticks = 0;   // Ticks: how many; Keys: 1
    uint8_t keys = 0;     // Keys: the packed key state
    int32_t offset = 0;   // the readings: from the schedule
    size_t at = 0;        // byte position in the op stream
};

// Reads the op stream in order. `next` is false at the end or, with a reason, when the
// stream is damaged.
class OpReader {
public:
    explicit OpReader(const std::vector<uint8_t>& ops) : bytes(ops) {}
    bool atEnd() const { return pos >= bytes.size(); }
    bool next(Op& out, std::string& why);

private:
    bool varint(uint32_t& value);
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
};

// Appends ops, folding unchanged ticks into runs.
class OpWriter {
public:
    explicit OpWriter(std::vector<uint8_t>& ops) : bytes(ops) {}
    // One tick with these keys.
    void tick(uint8_t keys);
    void reading(uint8_t code, int32_t offset);
    void newGame();
    // Writes out the run of ticks still held back.
    void flush();
    // For a new stream in the same vector (which the caller has emptied).
    void restart() { lastKeys = 0, run = 0; }

private:
    void varint(uint32_t value);
    std::vector<uint8_t>& bytes;
    uint8_t lastKeys = 0;
    uint32_t run = 0;
};

// The six values the game reads from the keyboard, packed into 0..80: Space and Return
// each up, held, or pressed in this tick (a press is always held too), and each arrow
// axis -1, 0 or +1.
uint8_t packKeys(const InputDevice& input);
void unpackKeys(uint8_t packed, InputDevice& input);

// The file's bytes. Recordings read back by `decode` encode to the same bytes.
std::vector<uint8_t> encode(const Recording& recording);
// Reads and checks a file: its size, magic, versions, checksum, the op stream's form and
// that its ticks add up. False with a reason for the player when it cannot be used.
bool decode(const uint8_t* data, size_t size, Recording& out, std::string& why);

uint32_t crc32(const uint8_t* data, size_t size);

}  // namespace record
}  // namespace zorvik
