#pragma once
// The program's texts are 8-bit Western European (each byte is the Unicode character of
// the same number); the window system is given UTF-16, so no code page can change them.
#include <string>
#include <string_view>

namespace zorvik {

namespace platform::win32 {

// Line breaks become CR LF, as edit controls and message boxes need them.
inline std::wstring widen(std::string_view text) {
    std::wstring out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += L'\r';
        out += wchar_t(c);
    }
    return out;
}

// What the player typed goes back in the 8-bit form; characters beyond it become '?'.
inline std::string narrow(std::wstring_view text, size_t maxChars) {
    std::string out;
    for (wchar_t c : text) {
        if (out.size() >= maxChars) break;
        out += c < 0x100 ? char(c) : '?';
    }
    return out;
}

}  // namespace platform::win32

}  // namespace zorvik
