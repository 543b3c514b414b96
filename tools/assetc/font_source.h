#pragma once
// The font's text source: one block per glyph, a "glyph <char>" line (the character itself
// in UTF-8, "space", or "U+00E5") followed by 14 rows of 8 cells, '#' ink and '.' empty.
// Blank lines and lines starting with ';' between blocks are ignored.
#include <optional>
#include <string>

#include "rle.h"

namespace assetc {

// The 752 x 14 strip in glyph order: index 0 where a glyph has ink, 253 elsewhere. Every
// glyph of the order must be drawn exactly once, and nothing else.
std::optional<IndexedFrame> buildFontStrip(const std::string& source, std::string* error);

}  // namespace assetc
