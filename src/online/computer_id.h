#pragma once
// The machine's identifier: 16 random bytes made once and kept in the registry, carried
// by every request to the game's servers so that they can tell machines apart.
#include <array>
#include <cstdint>
#include <string>

namespace zorvik::online {

// As it lies in memory: a 32-bit number, two 16-bit numbers (all little-endian) and eight
// single bytes. Zero until first read.
extern std::array<uint8_t, 16> computerId;

// Reads the identifier from the registry, making and storing a new one when the value is
// missing or too long. When the key cannot be opened the identifier in memory stays.
void refreshComputerId();

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper-case, 36 characters.
std::string computerIdText();
std::string computerIdText(const std::array<uint8_t, 16>& id);

}  // namespace zorvik::online
