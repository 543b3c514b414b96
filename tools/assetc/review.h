#pragma once
// Review sheets of the built assets, read back from the built files the way the game reads
// them: a contact sheet of every frame through its own palette, and the play scene with
// every node at its place.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "riff_palette.h"
#include "rle.h"
#include "svg_raster.h"

namespace assetc {

struct BuiltAssets {
    std::map<std::string, Palette> palettes;             // by archive name
    std::map<std::string, std::vector<RgbaImage>> sets;  // by .ani name, alpha merged
    std::vector<RgbaImage> glyphs;                       // the font, white on clear
};

// Reads zorvik.zip and font.ani from `dir`; fails on anything the game could not load.
bool loadBuiltAssets(const std::filesystem::path& dir, BuiltAssets& out, std::string* error);

// One frame's colours through `palette`: index 253 transparent, alpha from the companion
// frame when there is one.
RgbaImage colourFrame(const IndexedFrame& colour, const IndexedFrame* alpha,
                      const Palette& palette);

RgbaImage contactSheet(const BuiltAssets& assets);
// The 400 x 300 play screen with the bartender at every place. Variant 0 seats guests 1-3
// waiting and shows the dancers' first dance frames, variant 1 seats guest 4 and guests 1
// and 3 cheering with the second dance frames, so every guest appears seated in one of
// them. With `levelBox` the box of a round's end is painted over it.
RgbaImage playScene(const BuiltAssets& assets, int variant, bool levelBox);

bool writePng(const std::filesystem::path& file, const RgbaImage& image, int scale,
              std::string* error);

}  // namespace assetc
