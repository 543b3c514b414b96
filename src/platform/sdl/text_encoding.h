#pragma once
// The program's texts are 8-bit Western European; ImGui wants UTF-8.
#include <string>
#include <string_view>

namespace zorvik {

namespace platform::sdl {

// CR LF shows as one line break, so carriage returns are dropped.
inline std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '\r') continue;
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace platform::sdl

}  // namespace zorvik
