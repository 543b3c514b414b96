#pragma once
// The binding list of what the game loads: which art folder becomes which .ani file, the
// size of every frame, which frames carry an alpha companion and which palette batch the
// set is quantised with. The loader pairs companion frame i with colour frame i, so alpha
// frames are always the first ones of a set.
#include <cstdint>
#include <string>
#include <vector>

namespace assetc {

struct FrameSize {
    int width;
    int height;
};

struct SetEntry {
    const char* folder;             // assets/art/<folder>/
    const char* file;               // built name in the archive, e.g. "background.ani"
    const char* batch;              // palette file of its batch, e.g. "background_vrim01.pal"
    std::vector<FrameSize> frames;  // in file-name order of the folder
    int alphaFrames;                // frames 0 .. alphaFrames-1 get an alpha plane
};

// The sets in the order their batches are listed; the icon is separate (RGBA, no palette).
const std::vector<SetEntry>& animationSets();

// Palette batches, in the order they are written into the archive. A batch is quantised
// jointly over every frame of every set that names it.
const std::vector<std::string>& paletteBatches();

// The palette that the play scene and the font load through: a copy of the club's batch
// with entry 0 set to the glyph colour.
constexpr const char* kGamePalette = "gamepal.pal";
constexpr const char* kGamePaletteSource = "background_vrim01.pal";

constexpr const char* kIconFolder = "icon";
constexpr FrameSize kIconSize{64, 64};

// The twelve sound clips by WAVE resource number.
const std::vector<int>& clipNumbers();

// The font strip: 94 glyphs of 8 x 14 side by side.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 14;
constexpr int kGlyphCount = 94;
// Latin-1 codes of the strip's glyphs, left to right.
const std::vector<uint8_t>& glyphOrder();

// Colour index that stands for "transparent" in every palettised file.
constexpr uint8_t kTransparentIndex = 253;

}  // namespace assetc
