// The recording file: header, op stream and checksum, written and read back with every
// check that needs no re-play.
#include "record/recording.h"

#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "engine/input.h"

namespace zorvik::record {

namespace {

using le::read16;
using le::read32;
using le::write16;
using le::write32;

// Bits of the header's flags word at offset 8. decode refuses a file with any bit set beyond the
// two flags here, so a new flag has to join its mask as well as encode.
constexpr uint32_t kEndedFlag = 1;
constexpr uint32_t kNeonFlag = 2;
// Shares a word with the hold's tick count: a scene on hold with 5 ticks is stored as 0x80000005.
constexpr uint32_t kOnHoldBit = 0x80000000u;

// Folds the sign into bit 0 so small offsets of either sign stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3. Shifting v right by 31 gives all ones for a negative number, which flips the
// doubled value.
uint32_t zigzag(int32_t v) { return (uint32_t(v) << 1) ^ uint32_t(v >> 31); }
// Undoes zigzag: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
int32_t unzigzag(uint32_t v) { return int32_t(v >> 1) ^ -int32_t(v & 1); }

// The base-3 digit of an arrow axis; only the sign of v counts, and -1 becomes 2 because a digit
// cannot be negative.
int axis(int32_t v) { return v == 0 ? 0 : v > 0 ? 1 : 2; }
int button(int32_t held, int32_t pressed) { return pressed ? 2 : held ? 1 : 0; }

}  // namespace

uint32_t crc32(const uint8_t* data, size_t size) { return zorvik::crc32::sum(data, size); }

// Each input is one base-3 digit with weight 1, 3, 9 or 27, so the largest value is 2 + 6 + 18 +
// 54 = 80. Space pressed, Return held and a horizontal step of -1 give 2 + 3 + 18 = 23.
uint8_t packKeys(const InputDevice& in) {
    return uint8_t(button(in.fireHeld, in.firePressed) + 3 * button(in.enterHeld, in.enterPressed) +
                   9 * axis(in.horizontalPress) + 27 * axis(in.verticalPress));
}

// Takes the digits apart again: 23 gives fire 2, enter 1, horizontal 2 and vertical 0. A pressed
// digit sets both the held and the pressed value, so a press that came in without its held value
// comes back with both.
void unpackKeys(uint8_t packed, InputDevice& in) {
    const int fire = packed % 3, enter = packed / 3 % 3;
    in.fireHeld = fire != 0;
    in.firePressed = fire == 2;
    in.enterHeld = enter != 0;
    in.enterPressed = enter == 2;
    static constexpr int32_t kStep[3] = {0, 1, -1};
    in.horizontalPress = kStep[packed / 9 % 3];
    in.verticalPress = kStep[packed / 27 % 3];
}

// A press becomes a hold and both arrow digits drop to 0, since an arrow counts as a step of one
// tick and is never part of the held keys. 23 becomes 1 + 3 = 4. The writer and the reader both
// derive their held keys with this, which keeps them in step.
uint8_t withoutEdges(uint8_t packed) {
    const int fire = packed % 3, enter = packed / 3 % 3;
    return uint8_t((fire ? 1 : 0) + 3 * (enter ? 1 : 0));
}

// ---------------------------------------------------------------------------------------
// The op stream

void OpWriter::varint(uint32_t value) {
    // Seven bits go out at a time, lowest first, with the top bit set while more follow. 300 is
    // written as 0xAC 0x02.
    while (value >= 0x80) {
        bytes.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(uint8_t(value));
}

namespace {

// The keys as parts: Space and Return 0 up, 1 held, 2 pressed; each axis 0, 1 (+1), 2 (-1).
struct Parts {
    int fire, enter, h, v;
};
Parts parts(uint8_t k) { return {k % 3, k / 3 % 3, k / 9 % 3, k / 27 % 3}; }
uint8_t packParts(const Parts& p) { return uint8_t(p.fire + 3 * p.enter + 9 * p.h + 27 * p.v); }

// The event that takes the held keys to `k` in one tick, if there is one.
bool eventFor(uint8_t k, uint8_t held, KeyEvent& out) {
    // The held digits are 0 or 1 for the buttons and 0 for the axes, because `held` comes from
    // withoutEdges or has a button cleared from such a state. Equal button digits therefore also
    // mean that no button is pressed in this tick.
    const Parts p = parts(k), h = parts(held);
    const bool buttonsHeld = p.fire == h.fire && p.enter == h.enter;
    // An arrow event carries one axis and leaves the buttons as they are, so exactly one axis may
    // be nonzero.
    if (buttonsHeld && (p.h == 0) != (p.v == 0)) {
        out = p.h == 1   ? KeyEvent::Right
              : p.h == 2 ? KeyEvent::Left
              : p.v == 1 ? KeyEvent::Down
                         : KeyEvent::Up;
        return true;
    }
    // A diagonal, or an arrow in the same tick as a button change, has no event; tick then writes
    // it as a kKeys op.
    if (p.h != 0 || p.v != 0) return false;
    // Only one button may change, so the other must match the held state. A press of a button
    // already held (2 against 1) matches neither line below and also ends up as kKeys.
    if (p.enter == h.enter) {
        if (p.fire == 2 && h.fire == 0) return out = KeyEvent::SpacePress, true;
        if (p.fire == 0 && h.fire == 1) return out = KeyEvent::SpaceRelease, true;
    }
    if (p.fire == h.fire) {
        if (p.enter == 2 && h.enter == 0) return out = KeyEvent::ReturnPress, true;
        if (p.enter == 0 && h.enter == 1) return out = KeyEvent::ReturnRelease, true;
    }
    return false;
}

// The ticks an event stands for, from the held keys: one or two key states.
int eventTicks(KeyEvent e, uint8_t& held, uint8_t out[2]) {
    // Starts from the held keys, so an event changes one digit and the other button keeps its
    // state. This is the inverse of eventFor, and a new KeyEvent needs a case in both.
    Parts p = parts(held);
    switch (e) {
        case KeyEvent::Right: p.h = 1; break;
        case KeyEvent::Left: p.h = 2; break;
        case KeyEvent::Down: p.v = 1; break;
        case KeyEvent::Up: p.v = 2; break;
        case KeyEvent::SpacePress:
        case KeyEvent::SpaceTap: p.fire = 2; break;
        case KeyEvent::SpaceRelease: p.fire = 0; break;
        case KeyEvent::ReturnPress:
        case KeyEvent::ReturnTap: p.enter = 2; break;
        case KeyEvent::ReturnRelease: p.enter = 0; break;
        case KeyEvent::Count: break;
    }
    out[0] = packParts(p);
    // The held keys are updated for the caller here, so the ticks after a press count the button
    // as down without pressing it again.
    held = withoutEdges(out[0]);
    if (e != KeyEvent::SpaceTap && e != KeyEvent::ReturnTap) return 1;
    Parts up = parts(held);
    (e == KeyEvent::SpaceTap ? up.fire : up.enter) = 0;
    // A tap's second tick has the button up again, and that is also the state held from then on.
    out[1] = held = packParts(up);
    return 2;
}

}  // namespace

void OpWriter::flushEvent() {
    if (!eventPending) return;
    // One byte holds the event and the held ticks after it: SpacePress (4) with a gap of 3 gives
    // 0x40 + 4 * 16 + 3 = 0x83. The last event with the largest gap, 9 and 15, gives 0xDF, just
    // below the first reading code.
    bytes.push_back(uint8_t(op::kEventsFirst + uint8_t(event) * op::kEventGaps + gap));
    eventPending = false;
}

// At most one of the pending event, `repeats` and `run` is in use at a time, because tick writes
// out one before it starts another. `last` and `held` are left alone: flushing ends an op, not the
// state of the keys.
void OpWriter::flush() {
    flushEvent();
    if (repeats > 0) {
        bytes.push_back(op::kRepeat);
        varint(repeats);
        repeats = 0;
    }
    if (run == 0) return;
    // A short run stores its length minus one, so 64 ticks fit in 0x3F and 65 become kLongRun
    // followed by 0x41.
    if (run > uint32_t(op::kShortRunLast) + 1) {
        bytes.push_back(op::kLongRun);
        varint(run);
    } else {
        bytes.push_back(uint8_t(run - 1));
    }
    run = 0;
}

// Tries the cheapest form first: extend the pending event, then the run of held ticks, then the
// run of repeats. If none fits, everything held back is written and the tick starts a new event or
// a kKeys op. Ticks must arrive in order, as each is encoded against `last` and `held`.
void OpWriter::tick(uint8_t keys) {
    if (eventPending) {
        // A press let go in the very next tick is a tap.
        if (gap == 0 && (event == KeyEvent::SpacePress || event == KeyEvent::ReturnPress)) {
            // `held` already counts the pressed button as down, so clearing it gives the exact
            // state a tap must show in its second tick. With any other key changed as well, it
            // stays a press and a separate op.
            Parts up = parts(held);
            (event == KeyEvent::SpacePress ? up.fire : up.enter) = 0;
            if (keys == packParts(up)) {
                event = event == KeyEvent::SpacePress ? KeyEvent::SpaceTap : KeyEvent::ReturnTap;
                last = held = keys;
                return;
            }
        }
        // The gap has four bits, so it stops at 15. After a press held for 20 more ticks, the
        // event takes 15 and the other 5 go into a run, written as 0x04.
        if (keys == held && gap + 1 < op::kEventGaps) {
            ++gap;
            last = keys;
            return;
        }
        flushEvent();
    }
    // A held tick that follows repeats is not counted here; it falls through to flush, so that
    // `run` and `repeats` are never both nonzero.
    if (keys == held && repeats == 0) {
        ++run;
        last = keys;
        return;
    }
    // The same keys as the tick before, with a press or an arrow still in them: a run of held
    // ticks would lose that edge, so they are counted separately.
    if (keys == last && keys != held && run == 0) {
        ++repeats;
        return;
    }
    flush();
    KeyEvent e;
    if (eventFor(keys, held, e)) {
        eventPending = true;
        event = e;
        gap = 0;
    } else {
        bytes.push_back(op::kKeys);
        bytes.push_back(keys);
    }
    last = keys;
    held = withoutEdges(keys);
}

void OpWriter::reading(uint8_t code, int32_t offset) {
    // The ticks held back happened before this reading and have to precede it in the stream; the
    // offset is applied to the schedule as it stands at that point.
    flush();
    bytes.push_back(code);
    varint(zigzag(offset));
}

void OpWriter::newGame() {
    flush();
    bytes.push_back(op::kNewGame);
}

// Reads at most five bytes and fails if the stream ends inside the number. The test on the fifth
// byte also refuses a continuation bit there, since 0xF0 includes it.
bool OpReader::varint(uint32_t& value) {
    value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (pos >= bytes.size()) return false;
        const uint8_t b = bytes[pos++];
        // The fifth byte may carry only the top four bits of a 32-bit number.
        if (shift == 28 && (b & 0xF0) != 0) return false;
        value |= uint32_t(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

bool OpReader::next(Op& out, std::string& why) {
    // Ops left over from an event byte go out before the next byte is read. Both indexes return to
    // 0 once the queue is drained, because queue() appends from the start of `pending` and atEnd()
    // tests `queued`.
    if (taken < queued) {
        out = pending[taken++];
        if (taken == queued) taken = queued = 0;
        return true;
    }
    // At the end of the stream `why` is left untouched; callers tell the end from damage by
    // whether it is empty, so it must be empty when passed in.
    if (pos >= bytes.size()) return false;
    out = Op{};
    out.at = pos;
    const uint8_t b = bytes[pos++];
    using Kind = Op::Kind;
    if (b <= op::kShortRunLast) {
        out.kind = Kind::Ticks;
        out.ticks = uint32_t(b) + 1;
        return true;
    }
    // An event byte expands to one or two Keys ops and, with a nonzero gap, a Ticks op: three at
    // most, the size of `pending`. The range 0x40 to 0xDF limits the event number to 0 to 9, so
    // the cast never reaches KeyEvent::Count.
    if (b >= op::kEventsFirst && b < op::kRoundStart) {
        const int code = b - op::kEventsFirst;
        uint8_t states[2];
        const int n = eventTicks(KeyEvent(code / op::kEventGaps), held, states);
        Op keysOp = out;
        keysOp.kind = Kind::Keys;
        keysOp.ticks = 1;
        for (int i = 0; i < n; ++i) {
            keysOp.keys = states[i];
            queue(keysOp);
        }
        if (const int gap = code % op::kEventGaps) {
            Op run = out;
            run.kind = Kind::Ticks;
            run.ticks = uint32_t(gap);
            queue(run);
        }
        // The queue now holds at least one op, so this call takes the branch at the top and goes
        // no deeper.
        return next(out, why);
    }
    auto number = [&](uint32_t& v) {
        if (varint(v)) return true;
        why = "the file is damaged (a number at byte " + std::to_string(out.at) + " is cut off)";
        return false;
    };
    auto count = [&](Kind kind) {
        uint32_t v = 0;
        if (!number(v)) return false;
        // The writer emits a count only when it is above zero, so a zero here means damage.
        if (v == 0) {
            why = "the file is damaged (an empty run of ticks at byte " + std::to_string(out.at) +
                  ")";
            return false;
        }
        out.kind = kind;
        out.ticks = v;
        return true;
    };
    uint32_t v = 0;
    switch (b) {
        case op::kLongRun: return count(Kind::Ticks);
        case op::kRepeat: return count(Kind::Repeat);
        case op::kNewGame: out.kind = Kind::NewGame; return true;
        case op::kKeys:
            if (pos >= bytes.size() || bytes[pos] >= op::kKeyStates) {
                why = "the file is damaged (keys out of range at byte " + std::to_string(out.at) +
                      ")";
                return false;
            }
            out.kind = Kind::Keys;
            out.ticks = 1;
            out.keys = bytes[pos++];
            // Keeps the reader's held keys equal to the writer's; the event bytes that follow are
            // decoded against them.
            held = withoutEdges(out.keys);
            return true;
        case op::kRoundStart: out.kind = Kind::RoundStart; break;
        case op::kTimeUp: out.kind = Kind::TimeUp; break;
        case op::kStopwatch: out.kind = Kind::Stopwatch; break;
        case op::kRebase: out.kind = Kind::Rebase; break;
        case op::kBacklog: out.kind = Kind::Backlog; break;
        case op::kPause: out.kind = Kind::Pause; break;
        case op::kResume: out.kind = Kind::Resume; break;
        default:
            why = "the file is damaged (unknown entry 0x";
            why += "0123456789ABCDEF"[b >> 4];
            why += "0123456789ABCDEF"[b & 15];
            why += " at byte " + std::to_string(out.at) + ")";
            return false;
    }
    // The seven readings share this tail: each is followed by one zigzag number.
    if (!number(v)) return false;
    out.offset = unzigzag(v);
    return true;
}

// ---------------------------------------------------------------------------------------
// The file

std::vector<uint8_t> encode(const Recording& r) {
    // The layout is the 84-byte header, the ops, then the checksum over everything before it. The
    // offsets are repeated by hand in decode, so both must change together, along with
    // kFormatVersion.
    std::vector<uint8_t> out(kHeaderBytes + r.ops.size() + kChecksumBytes);
    uint8_t* p = out.data();
    std::memcpy(p, kMagic, 4);
    write16(p + 4, kFormatVersion);
    write16(p + 6, kRulesVersion);
    write32(p + 8, (r.result.ended ? kEndedFlag : 0) | (r.start.neonLit ? kNeonFlag : 0));
    write32(p + 12, r.start.randomState);
    write32(p + 16, r.start.baseTime);
    write32(p + 20, r.start.tickCount);
    write32(p + 24, kTickLength);
    write32(p + 28, r.start.bestScore);
    write32(p + 32, r.start.playTime);
    write32(p + 36, r.start.tickOrdinal);
    write32(p + 40, uint32_t(r.start.startedAt));
    write32(p + 44, uint32_t(r.start.startedAt >> 32));
    write32(p + 48, uint32_t(r.result.score));
    write32(p + 52, uint32_t(r.result.level));
    write32(p + 56, uint32_t(r.result.warnings));
    write32(p + 60, r.result.ticks);
    write32(p + 64, r.result.playTime);
    for (int i = 0; i < 3; ++i) {
        const StartState::Hold& h = r.start.holds[i];
        // Only the low 31 bits of the tick count are kept, as the top bit says whether the scene
        // is on hold.
        write32(p + 68 + 4 * i, (h.onHold ? kOnHoldBit : 0) | (h.ticks & ~kOnHoldBit));
    }
    write32(p + 80, uint32_t(r.ops.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!r.ops.empty()) std::memcpy(p + kHeaderBytes, r.ops.data(), r.ops.size());
    const size_t body = kHeaderBytes + r.ops.size();
    write32(p + body, crc32(p, body));
    return out;
}

// The checks run in order, each making the next reads possible: size, magic, format, lengths,
// checksum, then the values and the op stream. `out` is reset first and filled only after the last
// check, so a refused file leaves it at its defaults.
bool decode(const uint8_t* data, size_t size, Recording& out, std::string& why) {
    out = Recording{};
    if (size > kMaxFileBytes) {
        why = "the file is larger than 1 MiB";
        return false;
    }
    // Eight bytes cover the magic and both version numbers, which are read before the full header
    // is known to be there.
    if (size < 8 || std::memcmp(data, kMagic, 4) != 0) {
        why = size < 4 ? "the file is too short to be a recording"
                       : "the file is not a recording of this game";
        return false;
    }
    const uint16_t format = read16(data + 4);
    if (format != kFormatVersion) {
        why = "the file has format version " + std::to_string(format) + ", this game reads " +
              std::to_string(kFormatVersion);
        return false;
    }
    if (size < kHeaderBytes + kChecksumBytes) {
        why = "the file is truncated";
        return false;
    }
    const uint32_t opsSize = read32(data + 80);
    const size_t expected = kHeaderBytes + size_t(opsSize) + kChecksumBytes;
    // The limit on opsSize also covers a 32-bit size_t, where the sum could wrap: 0xFFFFFFF0 + 88
    // would come out as 72 and pass the size test alone.
    if (opsSize > kMaxFileBytes || size < expected) {
        why = "the file is truncated";
        return false;
    }
    if (size > expected) {
        why = "the file is damaged (" + std::to_string(size - expected) + " bytes past its end)";
        return false;
    }
    if (crc32(data, size - kChecksumBytes) != read32(data + size - kChecksumBytes)) {
        why = "the file is damaged (its checksum does not match)";
        return false;
    }
    // Compared after the checksum, so a damaged version field is reported as damage and not as
    // another rules version.
    const uint16_t rules = read16(data + 6);
    if (rules != kRulesVersion) {
        why = "the game was recorded under rules version " + std::to_string(rules) +
              ", this game plays rules version " + std::to_string(kRulesVersion);
        return false;
    }
    const uint32_t flags = read32(data + 8);
    if ((flags & ~(kEndedFlag | kNeonFlag)) != 0) {
        why = "the file is damaged (unknown flags)";
        return false;
    }
    if (read32(data + 24) != kTickLength) {
        why = "the file's ticks are " + std::to_string(read32(data + 24)) +
              " ms long, the game's are 40 ms";
        return false;
    }
    Recording r;
    r.result.ended = (flags & kEndedFlag) != 0;
    r.start.neonLit = (flags & kNeonFlag) != 0;
    r.start.randomState = read32(data + 12);
    r.start.baseTime = read32(data + 16);
    r.start.tickCount = read32(data + 20);
    r.start.bestScore = read32(data + 28);
    r.start.playTime = read32(data + 32);
    r.start.tickOrdinal = read32(data + 36);
    r.start.startedAt = uint64_t(read32(data + 40)) | uint64_t(read32(data + 44)) << 32;
    r.result.score = int32_t(read32(data + 48));
    r.result.level = int32_t(read32(data + 52));
    r.result.warnings = int32_t(read32(data + 56));
    r.result.ticks = read32(data + 60);
    r.result.playTime = read32(data + 64);
    for (int i = 0; i < 3; ++i) {
        const uint32_t h = read32(data + 68 + 4 * i);
        r.start.holds[i].onHold = (h & kOnHoldBit) != 0;
        r.start.holds[i].ticks = h & ~kOnHoldBit;
    }
    // Bounds the header's own count; the loop below bounds the stream's count, which may differ.
    if (r.result.ticks > kMaxTicks) {
        why = "the game is longer than 24 hours of ticks";
        return false;
    }
    r.ops.assign(data + kHeaderBytes, data + kHeaderBytes + opsSize);

    // The op stream's form, and that its ticks are the ones the header counts.
    OpReader reader(r.ops);
    Op o;
    // 64 bits wide because a single op can claim up to 2^32 - 1 ticks; a 32-bit sum could wrap
    // back under the limit.
    uint64_t ticks = 0;
    while (reader.next(o, why)) {
        ticks += o.ticks;
        if (ticks > kMaxTicks) {
            why = "the game is longer than 24 hours of ticks";
            return false;
        }
    }
    // `next` returns false both at the end and on damage, and only the reason tells them apart.
    // The caller of decode must therefore pass `why` in empty.
    if (!why.empty()) return false;
    if (ticks != r.result.ticks) {
        why = "the file is damaged (it holds " + std::to_string(ticks) +
              " ticks, its header says " + std::to_string(r.result.ticks) + ")";
        return false;
    }
    out = std::move(r);
    return true;
}

}  // namespace zorvik::record
