/*
 * Converts between bytes and hex text for the report's fields and for the key itself. scramble and
 * unscramble apply the same XOR with the 8-byte key repeated along the text, so one undoes the
 * other only when both use the same key. Hex is written in upper case but read in either case.
 */
#include "report/scramble.h"

namespace zorvik::report {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// With kDefaultKey a leading "A" (0x41) gives 0x41 ^ 0x5A = 0x1B, written "1B".
std::string scramble(std::string_view text, const Key& key) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ key[i % 8]);
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

std::optional<std::string> unscramble(std::string_view hex, const Key& key) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        // The -1 of hexValue must be caught before the digits are combined. Empty input never gets
        // here and yields an empty string, not nullopt.
        if (hi < 0 || lo < 0) return std::nullopt;
        const auto b = static_cast<std::uint8_t>((hi << 4) | lo);
        // Two digits make one byte, so the key index follows i / 2: the digits at 16 and 17 are
        // byte 8 and use key[0] again.
        out.push_back(static_cast<char>(b ^ key[(i / 2) % 8]));
    }
    return out;
}

std::optional<Key> parseKey(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    Key key{};
    for (std::size_t i = 0; i < 8; ++i) {
        const int hi = hexValue(text[2 * i]);
        const int lo = hexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>((hi << 4) | lo);
    }
    return key;
}

// A key given to parseKey in lower case comes back from here in upper case.
std::string keyText(const Key& key) {
    std::string out;
    for (auto b : key) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

}  // namespace zorvik::report
