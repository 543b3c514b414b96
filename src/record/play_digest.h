#pragma once
// A fingerprint of a game as it was played: what the player saw in every tick (the state
// line's facts), not how the file spelled it. Two recordings that re-play the same game
// have the same fingerprint, whatever their headers' bookkeeping (wall clock, run totals,
// tick ordinals), their clock readings or the spelling of their op stream say; a key that
// changes nothing on screen changes nothing here either.
//
// It is not a secret and needs no resistance to forged collisions: nobody gains from making
// a game look like one that is already registered. What it must avoid is two honest games
// meeting by chance, hence 128 bits.
#include <cstdint>
#include <string>

#include "game/game_view.h"

namespace zorvik::record {

class PlayDigest {
public:
    // One tick's state, in play order.
    void add(const GameView& v);
    // 32 lower-case hex digits.
    std::string hex() const;

private:
    void word(uint64_t w);
    uint64_t a = 0x6a09e667f3bcc908ull, b = 0xbb67ae8584caa73bull;
    uint64_t ticks = 0;
};

}  // namespace zorvik::record
