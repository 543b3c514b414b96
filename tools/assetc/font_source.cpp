/*
 * Turns the drawn glyphs of the font's text source into one indexed strip. A first pass reads
 * every block into a map keyed by Latin-1 code, checking names, duplicates and row shapes as it
 * goes. A second pass walks glyphOrder(), copies each glyph into its cell and removes it from the
 * map, so that whatever is left at the end is a glyph the order does not know. The first problem
 * met ends the work with a line number and no strip.
 */
#include "font_source.h"

#include <map>
#include <sstream>

#include "asset_table.h"

namespace assetc {

namespace {
// One Latin-1 character from the token, or -1.
int parseGlyphName(const std::string& token) {
    if (token == "space") return 0x20;
    // "U+00E5" passes "00E5" to stoi, which gives 229. The used count must be 4, so "U+00G5",
    // where the parse stops after two digits, is refused.
    if (token.size() == 6 && token.rfind("U+", 0) == 0) {
        try {
            size_t used = 0;
            const int cp = std::stoi(token.substr(2), &used, 16);
            return used == 4 && cp <= 0xFF ? cp : -1;
        } catch (...) {
            return -1;
        }
    }
    const auto* s = reinterpret_cast<const unsigned char*>(token.data());
    if (token.size() == 1 && s[0] > 0x20 && s[0] < 0x7F) return s[0];
    // Two-byte UTF-8: "å" is C3 A5, so 3 << 6 | 0x25 gives 0xE5. Anything above 0xFF lies outside
    // Latin-1 and is refused.
    if (token.size() == 2 && (s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) {
        const int cp = (s[0] & 0x1F) << 6 | (s[1] & 0x3F);
        return cp <= 0xFF ? cp : -1;
    }
    return -1;
}
}  // namespace

std::optional<IndexedFrame> buildFontStrip(const std::string& source, std::string* error) {
    auto fail = [&](int line, const std::string& why) -> std::optional<IndexedFrame> {
        if (error) *error = "font line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    std::map<int, std::vector<std::string>> glyphs;
    std::istringstream in(source);
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Skipping applies only here, between blocks; inside a glyph a blank or ';' line fails the
        // row check.
        if (text.empty() || text[0] == ';') continue;
        if (text.rfind("glyph ", 0) != 0) return fail(lineNo, "expected \"glyph <char>\"");
        const std::string token = text.substr(6);
        const int code = parseGlyphName(token);
        if (code < 0) return fail(lineNo, "unknown glyph name \"" + token + "\"");
        if (glyphs.count(code)) return fail(lineNo, "glyph \"" + token + "\" drawn twice");
        // Kept because a glyph cut short by the end of the source is reported at its header, not
        // at the last line read.
        const int headerLine = lineNo;
        std::vector<std::string> rows;
        while (int(rows.size()) < kGlyphHeight) {
            if (!std::getline(in, text))
                return fail(headerLine, "glyph \"" + token + "\" has fewer than 14 rows");
            ++lineNo;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (int(text.size()) != kGlyphWidth ||
                text.find_first_not_of("#.") != std::string::npos)
                return fail(lineNo, "a row is 8 cells of '#' or '.'");
            rows.push_back(text);
        }
        glyphs[code] = rows;
    }
    const std::vector<uint8_t>& order = glyphOrder();
    IndexedFrame strip{kGlyphWidth * kGlyphCount, kGlyphHeight, {}};
    // Start fully transparent, so only ink needs writing below.
    strip.pixels.assign(size_t(strip.width) * size_t(strip.height), kTransparentIndex);
    for (size_t p = 0; p < order.size(); ++p) {
        auto it = glyphs.find(order[p]);
        if (it == glyphs.end()) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", order[p]);
            return fail(lineNo, std::string("glyph ") + name + " is missing");
        }
        // Glyph p starts at column p * 8 of each 752-pixel row: for p = 2, x = 3, y = 1 the pixel
        // is 752 + 16 + 3 = 771.
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                if (it->second[size_t(y)][size_t(x)] == '#')
                    strip.pixels[size_t(y) * size_t(strip.width) + p * kGlyphWidth + size_t(x)] = 0;
        glyphs.erase(it);
    }
    if (!glyphs.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", glyphs.begin()->first);
        return fail(lineNo, std::string("glyph ") + name + " is not in the font's order");
    }
    return strip;
}

}  // namespace assetc
