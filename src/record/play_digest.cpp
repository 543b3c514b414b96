/*
 * Folds what each tick shows into two 64-bit lanes, two 32-bit values to a word, and prints the
 * lanes as 32 hex digits. Each word is mixed into the lanes left by the one before, so the order
 * and packing of the fields are part of the digest: changing either changes the digest of a game
 * already played.
 */
#include "record/play_digest.h"

namespace zorvik::record {

namespace {

uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// A full avalanche of one word, so that the two lanes end unlike each other.
uint64_t finish(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

// The cast of lo keeps its sign out of the upper half: pair(1, -1) is 0x00000001ffffffff.
uint64_t pair(int32_t hi, int32_t lo) { return uint64_t(uint32_t(hi)) << 32 | uint32_t(lo); }

}  // namespace

void PlayDigest::word(uint64_t w) {
    a = rotl(a ^ (w * 0x87c37b91114253d5ull), 31) * 0x4cf5ad432745937full;
    b = rotl(b ^ (w * 0x9e3779b97f4a7c15ull), 27) * 0xd6e8feb86659fd93ull + a;
}

void PlayDigest::add(const GameView& v) {
    ++ticks;
    // The flags start at bit 8, clear of a screen number below 256.
    word(pair(
        int32_t(v.screen) | (v.onHold ? 0x100 : 0) | (v.neonLit ? 0x200 : 0) | (v.idle ? 0x400 : 0),
        v.score));
    word(pair(v.level, v.warnings));
    word(pair(v.drinks, v.actionCountdown));
    word(pair(v.column, v.row));
    for (const GameView::Table& t : v.tables) {
        word(pair((t.seated ? 1 : 0) | (t.satisfied ? 2 : 0), t.drinksServed));
        word(pair(t.glassesShown, t.waitTicks));
    }
    for (const GameView::Dancer& d : v.dancers)
        word(pair((d.onFloor ? 1 : 0) | (d.gaveUp ? 2 : 0) | (d.asking ? 4 : 0), d.timer));
}

std::string PlayDigest::hex() const {
    const uint64_t lanes[2] = {finish(a ^ ticks), finish(b + a + ticks)};
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint64_t lane : lanes)
        for (int shift = 60; shift >= 0; shift -= 4) out.push_back(digits[(lane >> shift) & 15]);
    return out;
}

}  // namespace zorvik::record
