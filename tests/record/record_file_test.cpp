// The recording file: what reads back, and the damaged forms that are refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "engine/input.h"
#include "record/recording.h"

using namespace zorvik;
using namespace zorvik::record;

namespace {

// The tests below lean on these exact contents. The ops open with a round-start reading of 3 and
// hold 300 ticks plus one, with a Space press at i = 7, 57, 107, 157, 207 and 257. The 301 in the
// result has to equal that tick count, or decode refuses the file.
Recording sample() {
    Recording r;
    r.start.randomState = 0xDEADBEEF;
    r.start.baseTime = 4000000000u;
    r.start.tickCount = 77;
    r.start.bestScore = 1200;
    r.start.playTime = 61000;
    r.start.tickOrdinal = 900;
    r.start.startedAt = 1798761600;
    OpWriter w(r.ops);
    w.reading(op::kRoundStart, 3);
    for (int i = 0; i < 300; ++i) w.tick(i % 50 == 7 ? 2 : 0);  // Space taps
    w.reading(op::kStopwatch, -12);
    w.reading(op::kTimeUp, 1);
    w.tick(0);
    w.newGame();
    // The writer gathers equal ticks into runs, so a run still open reaches r.ops only through
    // flush.
    w.flush();
    r.result = {true, 1701, 4, 0, 301, 59000};
    return r;
}

// The file with its checksum made right again after an edit.
std::vector<uint8_t> resealed(std::vector<uint8_t> bytes) {
    // Everything before the checksum is covered, header included. The input must hold at least
    // kChecksumBytes, or the subtraction wraps. An edit sealed again gets past the checksum, so
    // the refusal has to come from the check its case is about.
    const size_t body = bytes.size() - kChecksumBytes;
    le::write32(bytes.data() + body, crc32(bytes.data(), body));
    return bytes;
}

}  // namespace

TEST(RecordingFile, ReadsBackWhatWasWritten) {
    const Recording r = sample();
    const std::vector<uint8_t> bytes = encode(r);
    Recording back;
    std::string why;
    ASSERT_TRUE(decode(bytes.data(), bytes.size(), back, why)) << why;
    EXPECT_EQ(back.start.randomState, r.start.randomState);
    EXPECT_EQ(back.start.baseTime, r.start.baseTime);
    EXPECT_EQ(back.start.tickCount, r.start.tickCount);
    EXPECT_EQ(back.start.bestScore, r.start.bestScore);
    EXPECT_EQ(back.start.playTime, r.start.playTime);
    EXPECT_EQ(back.start.tickOrdinal, r.start.tickOrdinal);
    EXPECT_EQ(back.start.startedAt, r.start.startedAt);
    EXPECT_EQ(back.result.score, 1701);
    EXPECT_EQ(back.result.level, 4);
    EXPECT_TRUE(back.result.ended);
    EXPECT_EQ(back.result.playTime, 59000u);
    // Encoding the decoded recording again must give the same bytes, which also covers the fields
    // not compared one by one above.
    EXPECT_EQ(encode(back), bytes);

    // The op stream gives back the ticks, keys and readings in order.
    OpReader reader(back.ops);
    Op o;
    std::vector<Op> ops;
    while (reader.next(o, why)) ops.push_back(o);
    // next returns false both at the end and at an entry it cannot read; only an empty reason
    // tells that the stream was read to its end.
    EXPECT_TRUE(why.empty()) << why;
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, Op::Kind::RoundStart);
    EXPECT_EQ(ops[0].offset, 3);
    uint32_t ticks = 0;
    // A Keys op counts as one tick and a run as its length, so the sum is the 300 ticks of the
    // loop and the one after the time-up.
    for (const Op& x : ops) ticks += x.ticks;
    EXPECT_EQ(ticks, 301u);
    EXPECT_EQ(ops.back().kind, Op::Kind::NewGame);
}

TEST(RecordingFile, KeysPackIntoOneOpEach) {
    // Every state the keyboard can be in after a poll packs and unpacks unchanged.
    int seen = 0;
    // For each button 0 is up, 1 is held and 2 is held with the press in this tick. A press
    // without the button held is not a state the loops build.
    for (int fire = 0; fire < 3; ++fire)
        for (int enter = 0; enter < 3; ++enter)
            for (int h = -1; h <= 1; ++h)
                for (int v = -1; v <= 1; ++v) {
                    InputState in;
                    in.fireHeld = fire != 0, in.firePressed = fire == 2;
                    in.enterHeld = enter != 0, in.enterPressed = enter == 2;
                    in.horizontalPress = h, in.verticalPress = v;
                    const uint8_t packed = packKeys(in);
                    ASSERT_LT(packed, op::kKeyStates);
                    InputState out;
                    unpackKeys(packed, out);
                    EXPECT_EQ(out.fireHeld, in.fireHeld);
                    EXPECT_EQ(out.firePressed, in.firePressed);
                    EXPECT_EQ(out.enterHeld, in.enterHeld);
                    EXPECT_EQ(out.enterPressed, in.enterPressed);
                    EXPECT_EQ(out.horizontalPress, h);
                    EXPECT_EQ(out.verticalPress, v);
                    ++seen;
                }
    // Four inputs of three states each give 3 * 3 * 3 * 3 = 81, which shows that the loops did
    // visit every combination.
    EXPECT_EQ(seen, 81);
    EXPECT_EQ(packKeys(InputState()), 0);  // no key at all
}

TEST(RecordingFile, AnEdgeLastsOneTickAndAFrozenKeyboardRepeats) {
    // Right taps: one op each, the ticks after them hold no step. Space held over five
    // ticks: the press, then held. Then the keyboard frozen with a press in it.
    Recording r;
    OpWriter w(r.ops);
    const uint8_t right = 9, spaceDown = 2, spaceHeld = 1;
    const std::vector<uint8_t> ticks = {right,     0,         0,         right,     0,
                                        spaceDown, spaceHeld, spaceHeld, spaceHeld, 0,
                                        spaceDown, spaceDown, spaceDown, spaceDown};
    for (uint8_t k : ticks) w.tick(k);
    w.flush();
    // One byte for each arrow tap with the ticks after it, for the press with its held
    // ticks, for the release, for the last press, and two for its frozen repeats.
    EXPECT_EQ(r.ops.size(), 7u);
    std::vector<uint8_t> back;
    OpReader reader(r.ops);
    Op o;
    std::string why;
    // Mirrors how a player of the stream has to expand it. A Keys op is one tick with its own
    // state. A Ticks run carries that state on without its edges, so 9 (right) goes on as 0 and 2
    // (Space down) as 1. A Repeat keeps the edge, so 2 stays 2.
    uint8_t last = 0;
    while (reader.next(o, why)) {
        if (o.kind == Op::Kind::Keys) {
            last = o.keys;
            back.push_back(o.keys);
        } else {
            for (uint32_t i = 0; i < o.ticks; ++i)
                back.push_back(o.kind == Op::Kind::Repeat ? last : withoutEdges(last));
        }
    }
    EXPECT_EQ(back, ticks);
}

TEST(RecordingFile, LongIdleStretchesCostAFewBytes) {
    Recording r;
    OpWriter w(r.ops);
    for (int i = 0; i < 15000; ++i) w.tick(0);
    w.flush();
    // 15000 fits in 14 bits, so a run op with a seven-bits-a-byte count needs about three bytes.
    // Writing each tick on its own would fail here by far.
    EXPECT_LE(r.ops.size(), 4u);
}

TEST(RecordingFile, DamagedFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = encode(sample());
    using Edit = std::function<std::vector<uint8_t>(std::vector<uint8_t>)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* reason;
    };
    // Sets the i-th byte of the op stream, which starts right after the header. Both helpers take
    // the file by value, so the good one stays whole for the next case.
    auto opsAt = [](std::vector<uint8_t> b, size_t i, uint8_t v) {
        b[kHeaderBytes + i] = v;
        return b;
    };
    // Offsets used below: 8 holds the flags, 24 the tick length in milliseconds, 60 the tick count
    // and 80 the length of the ops. The length 0xFFFFFFF0 would wrap to a small number if the
    // header size were added to it in 32 bits.
    auto setWord = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        le::write32(b.data() + at, v);
        return b;
    };
    // Cases that are not resealed and still expect a reason other than the checksum also pin the
    // order of the checks: size, signature, format version and truncation are reported first.
    const Case cases[] = {
        {"empty", [](auto) { return std::vector<uint8_t>(); }, "too short"},
        {"not ours",
         [](auto b) {
             b[0] = 'P';
             return b;
         },
         "not a recording"},
        {"a later format",
         [](auto b) {
             // Left unsealed on purpose: a later format has to be named as such even when its
             // checksum does not fit today's layout.
             b[4] = 2;
             return b;
         },
         "format version 2"},
        {"header cut off",
         [](auto b) {
             b.resize(40);
             return b;
         },
         "truncated"},
        {"ops cut off",
         [](auto b) {
             // Six bytes are more than the 32-bit checksum, so the end of the ops is gone as well.
             b.resize(b.size() - 6);
             return b;
         },
         "truncated"},
        {"bytes past the end",
         [](auto b) {
             b.push_back(0);
             return b;
         },
         "past its end"},
        {"a flipped bit",
         [](auto b) {
             b[kHeaderBytes + 2] ^= 0x10;
             return b;
         },
         "checksum"},
        {"another rules version",
         [](auto b) {
             b[6] = 9;
             return resealed(b);
         },
         "rules version 9"},
        {"unknown flags", [&](auto b) { return resealed(setWord(b, 8, 5)); }, "unknown flags"},
        {"another tick length", [&](auto b) { return resealed(setWord(b, 24, 10)); }, "10 ms"},
        {"an unknown op", [&](auto b) { return resealed(opsAt(b, 0, 0xF3)); },
         "unknown entry 0xF3"},
        {"a key state out of range",
         [&](auto b) {
             auto c = opsAt(b, 0, op::kKeys);
             // Valid states run from 0 to kKeyStates - 1, so this is the first value outside.
             return resealed(opsAt(c, 1, op::kKeyStates));
         },
         "keys out of range"},
        {"a number cut off at the end",
         [&](auto b) {
             // The last op becomes a reading whose number is missing.
             b[b.size() - kChecksumBytes - 1] = op::kStopwatch;
             return resealed(b);
         },
         "cut off"},
        {"an endless number",
         [&](auto b) {
             // Op byte 1 starts the number of the round-start reading. The top bit of 0xFF says
             // that another byte follows, so four of them give 28 bits and still no end.
             auto c = opsAt(b, 1, 0xFF);
             c[kHeaderBytes + 2] = 0xFF;
             c[kHeaderBytes + 3] = 0xFF;
             c[kHeaderBytes + 4] = 0xFF;
             return resealed(c);
         },
         "cut off"},
        {"ticks that do not add up", [&](auto b) { return resealed(setWord(b, 60, 300)); },
         "holds 301 ticks"},
        {"a day of ticks", [&](auto b) { return resealed(setWord(b, 60, kMaxTicks + 1)); },
         "24 hours"},
        {"oversized",
         [](auto b) {
             b.resize(kMaxFileBytes + 1);
             return b;
         },
         "1 MiB"},
        {"ops longer than the file", [&](auto b) { return resealed(setWord(b, 80, 0xFFFFFFF0u)); },
         "truncated"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = c.edit(good);
        Recording out;
        std::string why;
        EXPECT_FALSE(decode(bytes.data(), bytes.size(), out, why)) << c.name;
        // Looking for the reason makes sure that a file is refused for its own damage and not by
        // some other check.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(RecordingFile, ADayOfRunsIsRefusedWithoutWalkingIt) {
    // A hostile stream of huge runs stops at the first tick past a day.
    Recording r;
    for (int i = 0; i < 3; ++i) {
        // The five bytes give four times seven bits and then four more, which is 0xFFFFFFFF ticks
        // for each run. Added up in 32 bits, the three runs would wrap.
        r.ops.push_back(op::kLongRun);
        for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}) r.ops.push_back(b);
    }
    // A header count of zero is within the day's limit, so the refusal can only come from adding
    // up the ops.
    r.result.ticks = 0;
    const std::vector<uint8_t> bytes = encode(r);
    Recording out;
    std::string why;
    EXPECT_FALSE(decode(bytes.data(), bytes.size(), out, why));
    EXPECT_NE(why.find("24 hours"), std::string::npos) << why;
}
