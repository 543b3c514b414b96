// A character grid drawn with a bitmap font cut from a strip of 8 × 14 glyphs.
#include "engine/text_node.h"

#include <algorithm>
#include <cstring>

#include "graphics/animation_set.h"
#include "graphics/image.h"

namespace zorvik {

namespace {

// The glyphs of the font strip from the left; position = frame index.
constexpr uint8_t kGlyphOrder[] = {
    '0',  '1', '2', '3', '4',  '5', '6', '7', '8', '9', ':', '#',  '.',  '+',  '-',  '*',
    '/',  '=', ',', ' ', 'a',  'b', 'c', 'd', 'e', 'f', 'g', 'h',  'i',  'j',  'k',  'l',
    'm',  'n', 'o', 'p', 'q',  'r', 's', 't', 'u', 'v', 'w', 'x',  'y',  'z',  0xE5, 0xE4,
    0xF6, '!', '?', '"', '\'', '(', ')', '&', '@', '~', '_', '\\', '<',  '>',  ';',  '[',
    ']',  'A', 'B', 'C', 'D',  'E', 'F', 'G', 'H', 'I', 'J', 'K',  'L',  'M',  'N',  'O',
    'P',  'Q', 'R', 'S', 'T',  'U', 'V', 'W', 'X', 'Y', 'Z', 0xC5, 0xC4, 0xD6,
};
static_assert(sizeof kGlyphOrder == 94);
constexpr uint8_t kUnknownGlyph = 11;  // "#"
constexpr int32_t kGlyphWidth = 8;
constexpr int32_t kGlyphHeight = 14;

// Recolours whatever has some alpha and makes it fully opaque; pixels with alpha 0 stay as they
// are. The top byte of the colour is ignored: 0x00FF0000 paints 0xFFFF0000.
void paintOpaque(Image& image, uint32_t colour) {
    const uint32_t painted = 0xFF000000 | (colour & 0x00FFFFFF);
    for (uint32_t& p : image.pixels)
        if (p >> 24) p = painted;
}

}  // namespace

TextNode::TextNode() {
    kind = 4;
    // Characters the strip lacks must still map to a frame, so the whole table starts as # and the
    // known ones are overwritten: 'a' is entry 20 and gets frame 20.
    std::memset(glyphTable, kUnknownGlyph, sizeof glyphTable);
    for (size_t p = 0; p < sizeof kGlyphOrder; ++p) glyphTable[kGlyphOrder[p]] = uint8_t(p);
    setGridSize(80, 25);
}

TextNode::~TextNode() {
    if (ownsFont) delete font;
}

void TextNode::setGridSize(int32_t c, int32_t r) {
    // Negative sizes become 0 before the unsigned product; print and newLine cope with the empty
    // grid that a 0 gives.
    columns = std::max(c, 0);
    rows = std::max(r, 0);
    grid.assign(size_t(columns) * size_t(rows), ' ');
    cursorColumn = 0;
    cursorRow = 0;
}

void TextNode::clear() {
    std::fill(grid.begin(), grid.end(), uint8_t(' '));
    cursorColumn = 0;
    cursorRow = 0;
}

void TextNode::setCursor(int32_t column, int32_t row) {
    if (column < 0 || column >= columns || row < 0 || row >= rows) column = row = 0;
    cursorColumn = column;
    cursorRow = row;
}

void TextNode::print(const char* text) {
    if (!text || grid.empty()) return;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            newLine();
            continue;
        }
        grid[size_t(cursorRow) * size_t(columns) + size_t(cursorColumn)] = uint8_t(*p);
        // Wrapping at once keeps the cursor inside the grid for the next write. Filling the last
        // cell therefore scrolls immediately, and a line break after a full row leaves an empty
        // row.
        if (++cursorColumn >= columns) newLine();
    }
}

void TextNode::newLine() {
    cursorColumn = 0;
    if (++cursorRow < rows) return;
    cursorRow = std::max(rows - 1, 0);
    if (grid.empty()) return;
    // The rows overlap, hence memmove. In an 80 by 25 grid 1920 bytes move up by 80, the top row
    // is lost and the freed bottom row is blanked.
    std::memmove(grid.data(), grid.data() + columns, size_t(columns) * size_t(rows - 1));
    std::fill(grid.end() - columns, grid.end(), uint8_t(' '));
}

void TextNode::setFont(AnimationSet* set) {
    if (ownsFont) delete font;
    font = nullptr;
    ownsFont = false;
    cellWidth = cellHeight = 0;
    if (!set) return;

    if (set->frameCount() == 1) {
        // A strip: cut it into glyph frames of their own, which this node may recolour.
        const Image& strip = *set->frameAt(0);
        AnimationSet* glyphs = new AnimationSet();
        for (int32_t i = 0; i < strip.width / kGlyphWidth; ++i) {
            Image* glyph = glyphs->appendBlankFrame(kGlyphWidth, kGlyphHeight);
            // Shifting the strip left brings glyph i to the frame's left edge: glyph 20 starts at
            // pixel 160, so the strip is drawn at -160.
            glyph->draw(strip, -kGlyphWidth * i, 0);
            glyph->updateAlphaFlag();
        }
        font = glyphs;
        ownsFont = true;
    } else {
        // A set with several frames (or none) is borrowed: the node does not delete it, and
        // setColour and setShadow change its own frames.
        font = set;
    }
    if (Image* first = font->frameAt(0)) {
        cellWidth = first->width;
        cellHeight = first->height;
    }
}

// Shadow pixels are opaque too and would take the new colour, so setColour belongs before
// setShadow.
void TextNode::setColour(uint32_t colour) {
    if (!font) return;
    for (int32_t i = 0; i < font->frameCount(); ++i) {
        Image& glyph = *font->frameAt(uint16_t(i));
        paintOpaque(glyph, colour);
        // Drawing trusts a span list, so one that existed must describe the new pixels.
        if (glyph.hasSpanList) glyph.buildSpanList();
    }
}

void TextNode::setShadow(uint32_t colour) {
    if (!font) return;
    Image scratch(cellWidth, cellHeight);
    scratch.hasAlpha = true;
    for (int32_t i = 0; i < font->frameCount(); ++i) {
        Image& glyph = *font->frameAt(uint16_t(i));
        scratch.fillPixels(0);
        scratch.draw(glyph, 0, 0);
        glyph.fillPixels(0);
        // The shadow is the glyph's own shape one pixel right and down, coloured before the
        // original goes back on top so that the glyph keeps its colour.
        glyph.draw(scratch, 1, 1);
        paintOpaque(glyph, colour);
        glyph.draw(scratch, 0, 0);
        if (glyph.hasSpanList) glyph.buildSpanList();
    }
}

void TextNode::draw() {
    if (!font || !visible || font->frameCount() == 0) return;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* line = grid.data() + size_t(r) * size_t(columns);
        for (int32_t c = 0; c < columns; ++c) {
            if (line[c] == ' ') continue;
            font->drawFrame(ix + c * cellWidth, iy + r * cellHeight, glyphTable[line[c]]);
        }
    }
}

}  // namespace zorvik
