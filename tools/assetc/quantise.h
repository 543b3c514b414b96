#pragma once
// Joint palette quantising of one batch: every frame of every set that shares a palette
// goes into one histogram, so all of them map into the same 255 usable colours.
#include <string>
#include <vector>

#include "riff_palette.h"
#include "rle.h"
#include "svg_raster.h"

namespace assetc {

struct BatchFrame {
    const RgbaImage* image;
    bool keepsAlpha;  // false: the frame has no alpha plane and is flattened to opaque
};

struct QuantisedBatch {
    Palette palette;
    std::vector<IndexedFrame> colour;  // one per input frame
    std::vector<IndexedFrame> alpha;   // one per input frame that keeps its alpha
};

// Maps quantised colour k (0..254) to the palette index it is stored under: 253 is never
// a colour, so the indices run 0..252, 254, 255.
inline uint8_t paletteIndexOf(int k) { return uint8_t(k < 253 ? k : k + 1); }

// Pixels with alpha 0 get index 253 and alpha 0; every other pixel keeps its straight
// colour and its alpha in the alpha plane. Frames without alpha are flattened over the
// batch's backdrop colour first.
bool quantiseBatch(const std::vector<BatchFrame>& frames, QuantisedBatch& out, std::string* error);

// What a frame without alpha plane is flattened onto: the club's near-black.
constexpr Rgb kBackdrop{12, 8, 20};

}  // namespace assetc
