/*
 * Reduces a batch of RGBA frames to one shared palette and one indexed image per frame, using
 * libimagequant. Each frame is first copied and made fully opaque or fully transparent, and all
 * copies feed a single histogram, from which the palette is computed. The library's entries are
 * then renumbered to keep kTransparentIndex free of visible colours. Finally every copy is
 * remapped and translated to the new numbers, while the alpha planes are taken from the untouched
 * source frames.
 */
#include "quantise.h"

#include <libimagequant.h>

#include "asset_table.h"

#include <memory>

namespace assetc {

namespace {
// One overload per handle type lets LiqPtr own any of them, so each early return releases what was
// created so far.
struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// Blends c over back with rounding to nearest: c = 200, back = 100, a = 128 gives (25600 + 12700 +
// 127) / 255 = 150. An alpha of 255 returns c and 0 returns back exactly.
uint8_t over(uint8_t c, uint8_t back, uint8_t a) {
    return uint8_t((c * a + back * (255 - a) + 127) / 255);
}
}  // namespace

bool quantiseBatch(const std::vector<BatchFrame>& frames, QuantisedBatch& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "quantising: " + why;
        return false;
    };
    LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr) return fail("out of memory");
    // 255 colours: every index but 253. Quality first; the batches are small.
    liq_set_max_colors(attr.get(), 255);
    liq_set_speed(attr.get(), 3);

    // The quantiser sees only colour: alpha is written separately, so every visible pixel
    // counts as opaque and fully transparent ones all collapse into one entry.
    std::vector<std::vector<uint8_t>> input(frames.size());
    // The library reads the pixels from our buffers without copying them, so input must outlive
    // images. Being declared first, it is destroyed last.
    std::vector<LiqPtr<liq_image>> images;
    LiqPtr<liq_histogram> histogram(liq_histogram_create(attr.get()));
    for (size_t f = 0; f < frames.size(); ++f) {
        const RgbaImage& img = *frames[f].image;
        std::vector<uint8_t>& px = input[f];
        px = img.pixels;
        for (size_t i = 0; i < px.size(); i += 4) {
            uint8_t& a = px[i + 3];
            // A frame without a companion has nowhere to store soft edges, so they are blended
            // into the backdrop here and the frame becomes opaque throughout.
            if (!frames[f].keepsAlpha) {
                px[i] = over(px[i], kBackdrop.r, a);
                px[i + 1] = over(px[i + 1], kBackdrop.g, a);
                px[i + 2] = over(px[i + 2], kBackdrop.b, a);
                a = 255;
            } else if (a == 0) {
                px[i] = px[i + 1] = px[i + 2] = 0;
            } else {
                a = 255;
            }
        }
        liq_image* image = liq_image_create_rgba(attr.get(), px.data(), img.width, img.height, 0);
        if (!image) return fail("frame " + std::to_string(f) + " rejected");
        images.emplace_back(image);
        if (liq_histogram_add_image(histogram.get(), attr.get(), image) != LIQ_OK)
            return fail("frame " + std::to_string(f) + " not added");
    }
    liq_result* raw = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &raw) != LIQ_OK)
        return fail("no palette found");
    LiqPtr<liq_result> result(raw);
    // Flat fills stay flat: no dithering.
    liq_set_dithering_level(result.get(), 0.0f);

    const liq_palette* lp = liq_get_palette(result.get());
    // Translates the library's entry numbers into ours. If its entry 0 is transparent and 1 and 2
    // are colours, they become kTransparentIndex, paletteIndexOf(0) and paletteIndexOf(1).
    uint8_t map[256] = {};
    Palette palette{};
    int next = 0;
    // Starting from white with a strict comparison still works for a palette holding only white:
    // darkest then equals that entry, and the search further down finds it.
    Rgb darkest{255, 255, 255};
    for (unsigned i = 0; i < lp->count; ++i) {
        const liq_color c = lp->entries[i];
        if (c.a < 128) {
            map[i] = kTransparentIndex;
            continue;
        }
        map[i] = paletteIndexOf(next++);
        palette[map[i]] = {c.r, c.g, c.b};
        if (c.r + c.g + c.b < darkest.r + darkest.g + darkest.b) darkest = {c.r, c.g, c.b};
    }
    // Index 253 is never shown; it holds the batch's darkest colour so that a viewer
    // ignoring transparency sees a quiet backdrop.
    palette[kTransparentIndex] = darkest;
    out.palette = palette;

    // Cleared so that a reused result does not keep old frames. The contents are complete only
    // when the function returns true.
    out.colour.clear();
    out.alpha.clear();
    for (size_t f = 0; f < frames.size(); ++f) {
        const RgbaImage& img = *frames[f].image;
        IndexedFrame colour{img.width, img.height, {}};
        colour.pixels.resize(size_t(img.width) * size_t(img.height));
        if (liq_write_remapped_image(result.get(), images[f].get(), colour.pixels.data(),
                                     colour.pixels.size()) != LIQ_OK)
            return fail("frame " + std::to_string(f) + " not remapped");
        IndexedFrame alpha{img.width, img.height, {}};
        if (frames[f].keepsAlpha) alpha.pixels.resize(colour.pixels.size());
        for (size_t i = 0; i < colour.pixels.size(); ++i) {
            // Read from the source frame, because the copy's alpha was flattened to 0 or 255
            // above.
            const uint8_t a = img.pixels[i * 4 + 3];
            colour.pixels[i] =
                frames[f].keepsAlpha && a == 0 ? kTransparentIndex : map[colour.pixels[i]];
            // A visible pixel that the quantiser merged into the transparent entry still
            // needs a colour: give it the darkest one rather than losing it.
            if (colour.pixels[i] == kTransparentIndex && (!frames[f].keepsAlpha || a != 0)) {
                for (int k = 0; k < next; ++k)
                    if (palette[paletteIndexOf(k)] == darkest) {
                        colour.pixels[i] = paletteIndexOf(k);
                        break;
                    }
            }
            if (frames[f].keepsAlpha) alpha.pixels[i] = a;
        }
        out.colour.push_back(std::move(colour));
        // Holds only the frames that keep alpha, so its positions can differ from those in
        // out.colour; archiveEntries() counts the two separately for that reason.
        if (frames[f].keepsAlpha) out.alpha.push_back(std::move(alpha));
    }
    return true;
}

}  // namespace assetc
