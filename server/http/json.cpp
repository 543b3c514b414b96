/*
 * Makes one left-to-right pass that copies plain ASCII, escapes what JSON forbids, and keeps a
 * multi-byte character only after checking its whole sequence.
 */
#include "http/json.h"

#include <cstdio>

namespace zorvik::server {

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    out.reserve(s.size() + 2);
    // The bounds test comes first, so a sequence cut off at the end of the text fails here instead
    // of reading past it.
    auto cont = [&](std::size_t i) {
        return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(static_cast<char>(c));
            } else if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t n = 0;
        // The ranges also refuse overlong forms (C0, C1, E0 before A0, F0 before 90), surrogates
        // (ED after 9F) and values above U+10FFFF (F4 after 8F).
        const unsigned char c1 = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (c >= 0xC2 && c <= 0xDF && cont(i + 1))
            n = 2;
        else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2) &&
                 !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 > 0x9F))
            n = 3;
        else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
                 !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 > 0x8F))
            n = 4;
        // Only the bad byte is skipped, so text after it survives: E2 28 A1 becomes U+FFFD, "(",
        // U+FFFD.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // U+2028 and U+2029 are valid JSON but end a line in older JavaScript.
        if (n == 3 && c == 0xE2 && c1 == 0x80 &&
            (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(s[i + 2]) == 0xA9))
            out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        else
            out.append(s.substr(i, n));
        i += n;
    }
    out.push_back('"');
    return out;
}

}  // namespace zorvik::server
