#pragma once
#include <cstdint>
#include <string>

namespace zorvik {

class BarGame;

namespace record {

// The game after a tick in one line, as zorvik-headless prints it (format in the README):
// a recorded game and its replay are the same game when every line is the same.
std::string stateLine(const BarGame& game, uint32_t tick, int32_t best, uint32_t playTime);

}  // namespace record
}  // namespace zorvik
