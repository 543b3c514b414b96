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

// The op stream: one byte per op, some followed by a number. "Held" are the keys that
// stay down; a tick in a run holds them and nothing goes down in it.
//   0x00-0x3F  n+1 ticks as held
//   0x40-0xDF  a key event, then g ticks as held: byte - 0x40 = event * 16 + g, events
//              (see KeyEvent) an arrow's step, Space or Return going down (a press),
//              going down and up again in the next tick (a tap), or going up
//   0xE0 o     the round clock starts in the next tick: reading = schedule + o
//   0xE1 o     the round clock's time is up in the next tick: reading = schedule + o
//   0xE2 o     the play-time stopwatch starts or stops: reading = schedule + o
//   0xE3 o     the shell re-bases the ticks (after a dialog): reading = schedule + o
//   0xE4 o     the loop drops a backlog it cannot catch up: reading = schedule + o
//   0xE5 o     pause: reading = schedule + o
//   0xE6 o     resume: reading = schedule + o
//   0xE7 n     n ticks as held (for runs longer than 64)
//   0xE8       the shell begins a new game (the menu's New game, F1)
//   0xE9 n     n ticks with exactly the keys of the tick before, presses too (the
//              keyboard is not read while another window has the focus)
//   0xEA k     one tick with the keys k (packed as packKeys), for what no event says
// The schedule is baseTime + tickCount * 40 of the loop at that moment; o is a signed
// number in zigzag form, n an unsigned one, both as LEB128 varints.
namespace op {
constexpr uint8_t kShortRunLast = 0x3F;
constexpr uint8_t kEventsFirst = 0x40;
constexpr uint8_t kEventGaps = 16;
constexpr uint8_t kRoundStart = 0xE0;
constexpr uint8_t kTimeUp = 0xE1;
constexpr uint8_t kStopwatch = 0xE2;
constexpr uint8_t kRebase = 0xE3;
constexpr uint8_t kBacklog = 0xE4;
constexpr uint8_t kPause = 0xE5;
constexpr uint8_t kResume = 0xE6;
constexpr uint8_t kLongRun = 0xE7;
constexpr uint8_t kNewGame = 0xE8;
constexpr uint8_t kRepeat = 0xE9;
constexpr uint8_t kKeys = 0xEA;
constexpr uint8_t kKeyStates = 81;
}  // namespace op

enum class KeyEvent : uint8_t {
    Right,
    Left,
    Down,
    Up,
    SpacePress,
    SpaceTap,
    SpaceRelease,
    ReturnPress,
    ReturnTap,
    ReturnRelease,
    Count
};

// One op as read back; the key events come back as the ticks they stand for.
struct Op {
    enum class Kind : uint8_t {
        Ticks,
        Keys,
        RoundStart,
        TimeUp,
        Stopwatch,
        Rebase,
        Backlog,
        Pause,
        Resume,
        NewGame,
        Repeat
    };
    Kind kind = Kind::Ticks;
    uint32_t ticks = 0;  // Ticks (as held), Repeat (as the tick before): how many; Keys: 1
    uint8_t keys = 0;    // Keys: the packed key state of the tick
    int32_t offset = 0;  // the readings: from the schedule
    size_t at = 0;       // byte position in the op stream
};

// Reads the op stream in order. `next` is false at the end or, with a reason, when the
// stream is damaged.
class OpReader {
public:
    explicit OpReader(const std::vector<uint8_t>& ops) : bytes(ops) {}
    bool atEnd() const { return queued == 0 && pos >= bytes.size(); }
    bool next(Op& out, std::string& why);

private:
    bool varint(uint32_t& value);
    void queue(const Op& o) { pending[queued++] = o; }
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    uint8_t held = 0;
    Op pending[3];
    int queued = 0, taken = 0;
};

// Appends ops: unchanged ticks fold into runs, key events take the run after them.
class OpWriter {
public:
    explicit OpWriter(std::vector<uint8_t>& ops) : bytes(ops) {}
    // One tick with these keys.
    void tick(uint8_t keys);
    void reading(uint8_t code, int32_t offset);
    void newGame();
    // Writes out the event and the run still held back.
    void flush();
    // For a new stream in the same vector (which the caller has emptied).
    void restart() { last = held = 0, run = repeats = 0, eventPending = false; }

private:
    void varint(uint32_t value);
    void flushEvent();
    std::vector<uint8_t>& bytes;
    uint8_t last = 0;  // the keys of the tick before
    uint8_t held = 0;  // the keys that stay down
    uint32_t run = 0;
    uint32_t repeats = 0;
    bool eventPending = false;
    KeyEvent event = KeyEvent::Right;
    uint8_t gap = 0;
};

// The six values the game reads from the keyboard, packed into 0..80: Space and Return
// each up, held, or pressed in this tick (a press is always held too), and each arrow
// axis -1, 0 or +1.
uint8_t packKeys(const InputDevice& input);
// The packed keys still held, with nothing going down.
uint8_t withoutEdges(uint8_t packed);
void unpackKeys(uint8_t packed, InputDevice& input);

// The file's bytes. Recordings read back by `decode` encode to the same bytes.
std::vector<uint8_t> encode(const Recording& recording);
// Reads and checks a file: its size, magic, versions, checksum, the op stream's form and
// that its ticks add up. False with a reason for the player when it cannot be used.
bool decode(const uint8_t* data, size_t size, Recording& out, std::string& why);

uint32_t crc32(const uint8_t* data, size_t size);

}  // namespace record
}  // namespace zorvik
