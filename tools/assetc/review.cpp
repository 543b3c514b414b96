/*
 * Decodes the built archive and font strip into RGBA frames and composes them into sheets for a
 * person to look at. loadBuiltAssets has to succeed first: it fills the palettes, then the sets
 * that are coloured through them, then the glyphs. contactSheet and playScene only read that
 * result, look sets up by name with at(), which throws on a missing one, and paint through the
 * small helpers onto an opaque canvas, where later calls cover earlier ones. writePng enlarges a
 * finished picture and stores it.
 */
#include "review.h"

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "asset_table.h"
#include "byte_io.h"
#include "stored_zip.h"

namespace assetc {

namespace fs = std::filesystem;

// The pixel buffer starts out all zero, so an index that is skipped stays clear black; other
// indices take their palette colour and full opacity before the alpha plane has its say.
RgbaImage colourFrame(const IndexedFrame& colour, const IndexedFrame* alpha,
                      const Palette& palette) {
    RgbaImage out{colour.width, colour.height, {}};
    out.pixels.resize(colour.pixels.size() * 4);
    // An alpha frame with a different pixel count is ignored as a whole, which keeps the shared
    // index i inside both planes.
    const bool useAlpha = alpha && alpha->pixels.size() == colour.pixels.size();
    for (size_t i = 0; i < colour.pixels.size(); ++i) {
        const uint8_t k = colour.pixels[i];
        uint8_t* p = &out.pixels[i * 4];
        if (k != kTransparentIndex) {
            p[0] = palette[k].r;
            p[1] = palette[k].g;
            p[2] = palette[k].b;
            p[3] = 255;
        }
        // The plane replaces the alpha for transparent indices too, so their visibility then rests
        // on the plane alone.
        if (useAlpha) p[3] = alpha->pixels[i];
    }
    return out;
}

// Stops at the first problem and names the entry in *error. By then out may already hold palettes
// and sets from earlier steps, so it is usable only after a true return.
bool loadBuiltAssets(const fs::path& dir, BuiltAssets& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::vector<uint8_t> zip;
    if (!readWholeFile(dir / "zorvik.zip", zip))
        return fail((dir / "zorvik.zip").string() + ": cannot be read");
    std::optional<std::vector<LocalHeader>> headers = scanLocalHeaders(zip);
    if (!headers) return fail("zorvik.zip: a local header runs past the end");
    std::map<std::string, std::vector<uint8_t>> files;
    // Entries are copied out under their names; if a name occurs twice, the later entry replaces
    // the earlier one.
    for (const LocalHeader& h : *headers)
        files[h.name].assign(zip.begin() + long(h.dataOffset),
                             zip.begin() + long(h.dataOffset + h.size));
    auto entry = [&](const std::string& name) -> const std::vector<uint8_t>* {
        auto it = files.find(name);
        return it == files.end() ? nullptr : &it->second;
    };
    // Palettes come before the sets because each set fetches its batch's palette with at() below.
    for (const std::string& name : paletteBatches()) {
        const std::vector<uint8_t>* bytes = entry(name);
        std::optional<Palette> p =
            bytes ? decodePalette(bytes->data(), bytes->size()) : std::nullopt;
        if (!p) return fail("zorvik.zip/" + name + ": missing or not a palette");
        out.palettes[name] = *p;
    }
    for (const SetEntry& set : animationSets()) {
        const std::vector<uint8_t>* bytes = entry(set.file);
        std::string why;
        auto colour = bytes ? decodeFile(bytes->data(), bytes->size(), &why) : std::nullopt;
        if (!colour)
            return fail("zorvik.zip/" + std::string(set.file) + ": " + (bytes ? why : "missing"));
        std::vector<IndexedFrame> alpha;
        if (set.alphaFrames > 0) {
            std::string name = set.file;
            // The companion plane sits beside the colour file under a derived name: misc.ani gives
            // misc_a.ani. The set's name must contain ".ani", or replace() throws.
            name.replace(name.find(".ani"), 4, "_a.ani");
            const std::vector<uint8_t>* abytes = entry(name);
            auto decoded = abytes ? decodeFile(abytes->data(), abytes->size(), &why) : std::nullopt;
            if (!decoded) return fail("zorvik.zip/" + name + ": " + (abytes ? why : "missing"));
            alpha = std::move(*decoded);
        }
        std::vector<RgbaImage>& frames = out.sets[set.file];
        // A set may have fewer alpha frames than colour frames; those past the end get a null
        // plane and take their opacity from the index alone.
        for (size_t f = 0; f < colour->size(); ++f)
            frames.push_back(colourFrame((*colour)[f], f < alpha.size() ? &alpha[f] : nullptr,
                                         out.palettes.at(set.batch)));
    }
    std::vector<uint8_t> font;
    std::string why;
    if (!readWholeFile(dir / "font.ani", font)) return fail("font.ani: cannot be read");
    auto strip = decodeFile(font.data(), font.size(), &why);
    if (!strip || strip->size() != 1) return fail("font.ani: " + (strip ? "not one frame" : why));
    const IndexedFrame& s = strip->front();
    // The strip holds the glyphs side by side, and only full cells count: a remainder narrower
    // than kGlyphWidth at the right edge is dropped.
    for (int g = 0; g * kGlyphWidth + kGlyphWidth <= s.width; ++g) {
        RgbaImage glyph{kGlyphWidth, s.height, {}};
        glyph.pixels.assign(size_t(kGlyphWidth) * size_t(s.height) * 4, 0);
        // The strip's index serves only as a mask. Any value other than the transparent one
        // becomes opaque white, so the font needs no palette.
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                if (s.pixels[size_t(y) * size_t(s.width) + size_t(g * kGlyphWidth + x)] !=
                    kTransparentIndex)
                    std::fill_n(&glyph.pixels[size_t(y * kGlyphWidth + x) * 4], 4, 255);
        out.glyphs.push_back(glyph);
    }
    return true;
}

namespace {

// rgb is packed as 0xRRGGBB: 0x202028 gives red 32, green 32, blue 40. The result is fully opaque,
// as blend expects of its target.
RgbaImage blank(int w, int h, uint32_t rgb) {
    RgbaImage img{w, h, {}};
    img.pixels.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        img.pixels[i] = uint8_t(rgb >> 16);
        img.pixels[i + 1] = uint8_t(rgb >> 8);
        img.pixels[i + 2] = uint8_t(rgb);
        img.pixels[i + 3] = 255;
    }
    return img;
}

// Clips to the picture, so a rectangle partly or wholly outside is fine. Alpha is left as it was.
void fillRect(RgbaImage& dst, int x0, int y0, int w, int h, uint32_t rgb) {
    for (int y = std::max(0, y0); y < std::min(dst.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(dst.width, x0 + w); ++x) {
            uint8_t* d = &dst.pixels[size_t(y * dst.width + x) * 4];
            d[0] = uint8_t(rgb >> 16);
            d[1] = uint8_t(rgb >> 8);
            d[2] = uint8_t(rgb);
        }
}

// Straight-alpha "over" onto an opaque picture; `fade` takes that much off every alpha
// and `mirror` flips the source left to right, as the game does for its bubbles.
void blend(RgbaImage& dst, const RgbaImage& src, int left, int top, int scale = 1, int fade = 0,
           bool mirror = false) {
    for (int y = 0; y < src.height * scale; ++y)
        for (int x = 0; x < src.width * scale; ++x) {
            const int dx = left + x, dy = top + y;
            // Clipping pixel by pixel lets sprites hang over an edge, at negative positions too.
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            // Nearest-neighbour enlargement: at scale 2, target columns 2 and 3 both read source
            // column 1. Mirroring follows the division, so it flips source columns.
            int sx = x / scale;
            if (mirror) sx = src.width - 1 - sx;
            const uint8_t* s = &src.pixels[size_t((y / scale) * src.width + sx) * 4];
            const int a = std::max(0, int(s[3]) - fade);
            uint8_t* d = &dst.pixels[size_t(dy * dst.width + dx) * 4];
            // Adding 127 rounds to nearest instead of down. With source 200, target 100 and alpha
            // 255 faded by 100, a is 155 and the result is (31000 + 10000 + 127) / 255 = 161. The
            // target's alpha is not touched.
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * a + d[c] * (255 - a) + 127) / 255);
        }
}

// Sprites stand on their centre (integer half of the size), pictures on their corner.
void centred(RgbaImage& dst, const RgbaImage& src, int x, int y, int fade = 0,
             bool mirror = false) {
    blend(dst, src, x - src.width / 2, y - src.height / 2, 1, fade, mirror);
}

void text(RgbaImage& dst, const BuiltAssets& a, const std::string& s, int x, int y, int scale) {
    const std::vector<uint8_t>& order = glyphOrder();
    for (char ch : s) {
        auto it = std::find(order.begin(), order.end(), uint8_t(ch));
        // A glyph's number is its character's position in glyphOrder(); a character not listed
        // there falls back to glyph 11. The pen advances even if the glyph is not in the font, so
        // the spacing holds.
        const size_t g = it == order.end() ? 11 : size_t(it - order.begin());
        if (g < a.glyphs.size()) blend(dst, a.glyphs[g], x, y, scale);
        x += kGlyphWidth * scale;
    }
}

void checkerboard(RgbaImage& dst, int left, int top, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Squares are 8 pixels wide, counted from the board's own corner, so the pattern
            // starts light wherever the board is placed.
            const bool dark = ((x / 8) + (y / 8)) % 2;
            fillRect(dst, left + x, top + y, 1, 1, dark ? 0x9A9A9A : 0xCFCFCF);
        }
}

}  // namespace

RgbaImage contactSheet(const BuiltAssets& assets) {
    constexpr int kScale = 2, kGap = 12, kWidth = 1800, kLabel = 14 * 2 + 8;
    // Lay out first to know the height, then draw.
    struct Placed {
        const RgbaImage* image;
        int x, y;
        std::string label;
    };
    // Holds pointers into assets.sets, which stays unchanged until the drawing pass below is done.
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, int>> headings;
    int y = kGap;
    for (const SetEntry& set : animationSets()) {
        headings.push_back({std::string(set.file) + " (" + set.batch + ")", y});
        y += kLabel;
        int x = kGap, rowHeight = 0;
        const std::vector<RgbaImage>& frames = assets.sets.at(set.file);
        for (size_t f = 0; f < frames.size(); ++f) {
            const int w = frames[f].width * kScale, h = frames[f].height * kScale;
            // Wraps when the frame would cross the right margin. The test on x keeps a frame wider
            // than the sheet from wrapping at the start of a row and leaving an empty one. Frames
            // 400 wide take 800 here and start at 12 and 824; the third would start at 1636 and
            // wraps.
            if (x + w > kWidth - kGap && x > kGap) {
                x = kGap;
                y += rowHeight + kGap + 16;
                rowHeight = 0;
            }
            // The 16 pixels above the frame are room for its number, drawn at p.y - 15; the row
            // steps add the same 16.
            placed.push_back({&frames[f], x, y + 16, std::to_string(f)});
            // Very narrow frames still advance by 24 plus the gap, which leaves width for the
            // number above them.
            x += std::max(w, 24) + kGap;
            rowHeight = std::max(rowHeight, h);
        }
        y += rowHeight + kGap + 16 + kGap;
    }
    const int glyphTop = y;
    y += kLabel + 14 * 3 + kGap;
    RgbaImage sheet = blank(kWidth, y, 0x202028);
    for (const auto& [label, top] : headings) text(sheet, assets, label, kGap, top, 2);
    for (const Placed& p : placed) {
        checkerboard(sheet, p.x, p.y, p.image->width * kScale, p.image->height * kScale);
        blend(sheet, *p.image, p.x, p.y, kScale);
        text(sheet, assets, p.label, p.x, p.y - 15, 1);
    }
    text(sheet, assets, "font.ani", kGap, glyphTop, 2);
    for (size_t g = 0; g < assets.glyphs.size(); ++g)
        blend(sheet, assets.glyphs[g], kGap + int(g) * (kGlyphWidth * 2 + 2), glyphTop + kLabel, 2);
    return sheet;
}

// Paints in call order with no depth sorting, so moving a line changes what covers what. Frame
// numbers are fixed and unchecked: the sets must hold at least the frames named here, for example
// misc up to 8.
RgbaImage playScene(const BuiltAssets& assets, int variant, bool levelBox) {
    const auto& bg = assets.sets.at("background.ani");
    const auto& bar = assets.sets.at("bartender.ani");
    const auto& guests = assets.sets.at("barsnubbar.ani");
    const auto& dancers = assets.sets.at("dansare.ani");
    const auto& misc = assets.sets.at("misc.ani");
    RgbaImage s = blank(400, 300, 0);
    blend(s, bg[2], 0, 0);
    struct Seat {
        int x, y, anchorY;
    };
    const Seat seats[3] = {{171, 184, 124}, {263, 185, 125}, {356, 186, 125}};
    // Back to front, as the depths order them.
    for (const Seat& t : seats)
        for (int j = 0; j < 3; ++j) centred(s, misc[0], t.x + 8 * j - 8, t.anchorY + 34);  // z -100
    centred(s, bg[0], 168, 57);                                                            // z -101
    centred(s, bar[0], 220, 130);                                                          // crate
    centred(s, bar[4], 129, 95);  // at the bar
    centred(s, bar[3], 264, 70);  // at the booth
    centred(s, bar[6], 164, 128);
    centred(s, bar[7], 258, 131);
    centred(s, bar[6], 336, 131);
    centred(s, bg[1], 299, 97);  // z -1900
    const int guestFrames[2][3] = {{0, 2, 4}, {6, 1, 5}};
    // Rows of guestFrames are variants and columns are seats; % 2 folds larger variants back onto
    // the two rows.
    for (int t = 0; t < 3; ++t)
        centred(s, guests[size_t(guestFrames[variant % 2][t])], seats[t].x, seats[t].y);
    const int dancerX[4] = {51, 151, 251, 351}, dancerY[4] = {240, 245, 250, 250};
    const int dancerFrame[4] = {9, 3, 6, 0};  // each slot's first dance frame
    for (int d = 0; d < 4; ++d)
        centred(s, dancers[size_t(dancerFrame[d]) + size_t(variant % 2)], dancerX[d], dancerY[d]);
    for (int t = 0; t < 3; ++t) {
        // Drawn before the row of misc[7], which would otherwise be covered. Only the middle seat
        // is mirrored.
        centred(s, misc[4], seats[t].x, seats[t].anchorY, 100, t == 1);  // z -10000
        for (int j = 0; j < 3; ++j) centred(s, misc[7], seats[t].x + 8 * j - 8, seats[t].anchorY);
    }
    // The HUD panels the game paints: light border, lighter-grey inside, clear corners.
    struct Panel {
        int w, h, x, y;
    };
    for (const Panel& p :
         {Panel{82, 17, 183, 290}, Panel{51, 18, 73, 290}, Panel{98, 20, 323, 289}}) {
        RgbaImage panel = blank(p.w, p.h, 0xEEEEEE);
        fillRect(panel, 1, 1, p.w - 2, p.h - 2, 0xDDDDDD);
        // These are pixel numbers, not bytes: for the 82 x 17 panel they are 0, 81, 1312 and 1393.
        // Zero alpha makes blend leave the scene showing there.
        for (int c : {0, p.w - 1, (p.h - 1) * p.w, p.h * p.w - 1})
            panel.pixels[size_t(c) * 4 + 3] = 0;
        centred(s, panel, p.x, p.y);
    }
    const auto& digits = assets.sets.at("numbers.ani");
    const int score[4] = {5, 2, 8, 0};
    for (int i = 0; i < 4; ++i) blend(s, digits[size_t(score[i])], 143 + 14 * i, 275);
    for (int i = 0; i < 3; ++i) blend(s, misc[3], 50 + 16 * i, 282);
    for (int i = 0; i < 10; ++i) blend(s, misc[7], 280 + 9 * i, 279);
    const int iconX[4] = {71, 171, 271, 371};
    for (int d = 0; d < 4; ++d) {
        centred(s, misc[4], iconX[d], 180, 100, d % 2 == 1);
        centred(s, misc[d < 2 ? 6 : 5], iconX[d], 180);
    }
    if (levelBox) {
        fillRect(s, 133, 135, 118, 52, 0xFFFFFF);
        // Inset by one pixel on each side, so the white rectangle below remains as a thin border.
        fillRect(s, 134, 136, 116, 50, 0x000000);
        blend(s, misc[8], 140, 140);
        blend(s, digits[2], 220, 134);
        text(s, assets, "Press space", 148, 162, 1);
    }
    return s;
}

// Repeats each pixel scale times both ways, so pixel edges stay sharp; scale must be at least 1.
bool writePng(const fs::path& file, const RgbaImage& image, int scale, std::string* error) {
    RgbaImage big{image.width * scale, image.height * scale, {}};
    big.pixels.resize(size_t(big.width) * size_t(big.height) * 4);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            std::copy_n(&image.pixels[size_t((y / scale) * image.width + x / scale) * 4], 4,
                        &big.pixels[size_t(y * big.width + x) * 4]);
    std::vector<uint8_t> png;
    // The encoder takes a plain function pointer, so the lambda captures nothing and receives the
    // vector through context.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data),
                        static_cast<uint8_t*>(data) + size);
        },
        &png, big.width, big.height, 4, big.pixels.data(), big.width * 4);
    // A failed encode delivers no bytes, so an empty buffer stands for the failure.
    if (png.empty()) {
        if (error) *error = file.string() + ": PNG encoding failed";
        return false;
    }
    return writeFileAtomically(file, png, error);
}

}  // namespace assetc
