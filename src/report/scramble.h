#pragma once
// The field scrambler of the report form: each byte XOR a key byte, written as two
// upper-case hex digits. It keeps casual eyes off the form; it is not encryption.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::report {

using Key = std::array<std::uint8_t, 8>;

// The key both sides use unless configured otherwise ("5A6F72766B333621").
inline constexpr Key kDefaultKey = {0x5A, 0x6F, 0x72, 0x76, 0x6B, 0x33, 0x36, 0x21};

// Byte i of `text` XOR key[i % 8], as upper-case hex; twice the length of `text`.
std::string scramble(std::string_view text, const Key& key);

// The reverse; nothing when `hex` has an odd length or a character outside 0-9, A-F, a-f.
std::optional<std::string> unscramble(std::string_view hex, const Key& key);

// A key setting: exactly 16 hex digits. Nothing otherwise.
std::optional<Key> parseKey(std::string_view text);

// The 16 upper-case hex digits of `key`.
std::string keyText(const Key& key);

}  // namespace zorvik::report
