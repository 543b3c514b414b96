#pragma once
#include <cstdint>

namespace zorvik {

// The game's one random source: a 32-bit linear congruential generator. Every arrival,
// dancer choice and neon flicker draws from it in a fixed order, so a seed replays a game.
class GameRandom {
public:
    explicit GameRandom(uint32_t seed = 0) : state(seed) {}
    void seed(uint32_t value) { state = value; }
    // A value in 0..32767.
    uint32_t next() {
        state = state * 214013u + 2531011u;
        draws += 1;
        return (state >> 16) & 0x7FFFu;
    }

    uint32_t state;
    // Draws taken since construction; tests count them.
    uint64_t draws = 0;
};

}  // namespace zorvik
