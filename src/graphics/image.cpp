// Colour and index images, the run-length frame reader and the load-time analysis
// (has-alpha flag, span list) that keeps drawing cheap.
#include "graphics/image.h"

#include <algorithm>
#include <cstring>

#include "data/data_file.h"

namespace zorvik {

// Decodes run-length frames into byte indices, turns those into 32-bit colours and edits the
// resulting pixels. A frame goes from the file's cursor through decodeRuns into a temporary index
// plane, and Image::loadFrame then looks up each index in the palette held by this shared object.
// The lookup happens once, at load time, so the wanted palette must be set before loading, and a
// later palette change does not recolour finished images. Resizing drops the pixels and the span
// list together, and buildSpanList makes a new list from the pixels as they are at that moment.
ScreenImage screenImage;

namespace {

constexpr uint8_t kTransparentIndex = 253;
constexpr char kFrameMagic[] = "kqv/rle";

int32_t spanKind(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    return a == 255 ? 0 : a == 0 ? 1 : 2;
}

// Decodes `total` bytes of the run-length stream at `in` (the escape byte first) into
// `out`. Returns the number of stream bytes consumed, or 0 when the data ends before
// the frame is complete.
uint32_t decodeRuns(const uint8_t* in, uint32_t available, uint8_t* out, uint64_t total) {
    // An empty stream has no escape byte. With `total` 0 and data present the loop is skipped and
    // the result is 1, so a return of 0 can only mean failure.
    if (available == 0) return 0;
    const uint8_t escape = in[0];
    uint32_t pos = 1;
    uint64_t produced = 0;
    while (produced < total) {
        if (pos >= available) return 0;
        const uint8_t b = in[pos];
        if (b != escape) {
            out[produced++] = b;
            ++pos;
            continue;
        }
        // A run token is escape, value, count. The subtraction cannot wrap because pos < available
        // was checked above. A pixel equal to the escape byte has to be written as a run, since
        // the bare byte is read as the start of a token.
        if (available - pos < 3) return 0;
        const uint8_t value = in[pos + 1];
        // A run longer than the space left is cut: with total 10 and produced 8, a count of 5
        // writes 2 bytes, and the whole token still counts as consumed.
        const uint64_t count = std::min<uint64_t>(in[pos + 2], total - produced);
        std::memset(out + produced, value, size_t(count));
        produced += count;
        pos += 3;
    }
    return pos;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// IndexedImage

IndexedImage::IndexedImage() { resize(16, 16); }

// Negative sizes become 0, which gives an empty buffer. Old pixels are discarded, and the hot spot
// goes to the middle, rounded down: width 5 gives 2.
void IndexedImage::resize(int32_t w, int32_t h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(size_t(width) * size_t(height), 0);
    hotSpotX = width / 2;
    hotSpotY = height / 2;
}

// Reads one frame at the cursor. On success the cursor stands just past the frame; on a failure
// after the magic has matched it is put back to the frame's start.
bool IndexedImage::load(DataFile& file) {
    const uint32_t frameStart = file.cursor;
    if (!file.matchString(kFrameMagic)) return false;
    // Width, height and at least the escape byte must follow the magic.
    if (file.remaining() < 5) {
        file.cursor = frameStart;
        return false;
    }
    const int32_t w = file.readU16BE();
    const int32_t h = file.readU16BE();
    const uint64_t total = uint64_t(w) * uint64_t(h);

    // A run token yields at most 255 bytes for 3 stream bytes; a frame larger than the
    // rest of the file could ever produce is truncated, so nothing is allocated for it.
    const uint32_t available = file.remaining();
    // 85 is 255 / 3. With 100 bytes left at most 8500 pixels can follow, so a 100 by 100 frame is
    // refused here.
    if (total > uint64_t(available) * 85) {
        file.cursor = frameStart;
        return false;
    }

    // Decoding into a local vector leaves this object's size and pixels unchanged if the stream
    // turns out to be too short.
    std::vector<uint8_t> decoded(static_cast<size_t>(total));
    const uint32_t consumed = decodeRuns(file.cursorPointer(), available, decoded.data(), total);
    if (consumed == 0) {
        file.cursor = frameStart;
        return false;
    }
    file.cursor += consumed;

    width = w;
    height = h;
    pixels = std::move(decoded);
    hotSpotX = width / 2;
    hotSpotY = height / 2;
    return true;
}

// ---------------------------------------------------------------------------------------
// Image

Image::Image() : Image(16, 16) {}

Image::Image(int32_t w, int32_t h) { resize(w, h); }

Image::~Image() = default;

void Image::resize(int32_t w, int32_t h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(size_t(width) * size_t(height), 0);
    spans.clear();
    spans.shrink_to_fit();
    hasSpanList = false;
    hotSpotX = width / 2;
    hotSpotY = height / 2;
    hasAlpha = false;
}

// When the frame cannot be read, this returns before resize, so the image keeps its old picture.
bool Image::loadFrame(DataFile& file) {
    IndexedImage indexed;
    if (!indexed.load(file)) return false;
    resize(indexed.width, indexed.height);

    // Index 253 is transparent whatever the palette holds there.
    uint32_t lut[256];
    // Works on a copy, so clearing the transparent entry does not alter the screen's palette.
    // Indices are bytes and cannot reach past the 256 entries.
    std::memcpy(lut, screenImage.currentPalette(), sizeof lut);
    lut[kTransparentIndex] = 0;
    const uint8_t* in = indexed.pixels.data();
    uint32_t* out = pixels.data();
    const size_t n = pixels.size();
    for (size_t i = 0; i < n; ++i) out[i] = lut[in[i]];

    hotSpotX = width / 2;
    hotSpotY = height / 2;
    updateAlphaFlag();
    return true;
}

// The alpha file is read even when the colour frame fails, so its cursor still moves past its
// frame. The result is true only when both were read; if only the alpha frame fails, the new
// colours stay in place.
bool Image::loadFrameWithAlpha(DataFile& colour, DataFile& alpha) {
    const bool colourRead = loadFrame(colour);
    IndexedImage plane;
    if (!plane.load(alpha)) return false;

    // The planes are paired by position over the area both cover; pixels outside the
    // alpha frame keep the alpha they were loaded with.
    const int32_t w = std::min(width, plane.width);
    const int32_t h = std::min(height, plane.height);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* p = row(y);
        const uint8_t* a = plane.row(y);
        // Replaces the top byte only: pixel 0xFF112233 with alpha 0x80 becomes 0x80112233.
        for (int32_t x = 0; x < w; ++x) p[x] = (p[x] & 0x00FFFFFF) | uint32_t(a[x]) << 24;
    }
    updateAlphaFlag();
    return colourRead;
}

// ANDs the alpha bytes together, so one pixel below 255 clears at least one bit and sets the flag.
// An empty image counts as opaque.
void Image::updateAlphaFlag() {
    uint32_t all = 0xFF000000;
    for (uint32_t p : pixels) all &= p;
    hasAlpha = (all & 0xFF000000) != 0xFF000000;
}

void Image::fadeAlpha(uint8_t amount) {
    for (uint32_t& p : pixels) {
        const uint32_t a = p >> 24;
        // Stops at 0 instead of wrapping: with amount 60, alpha 200 becomes 140 and alpha 40
        // becomes 0.
        const uint32_t faded = a > amount ? a - amount : 0;
        p = (p & 0x00FFFFFF) | faded << 24;
    }
}

// The caller owns the returned object and must delete it.
Image* Image::clone() const {
    Image* copy = new Image(width, height);
    copy->pixels = pixels;
    copy->hotSpotX = hotSpotX;
    copy->hotSpotY = hotSpotY;
    copy->hasAlpha = hasAlpha;
    if (hasSpanList) {
        copy->spans = spans;
        copy->hasSpanList = true;
    }
    return copy;
}

// Cuts each row into runs of equal kind. Alphas 255, 255, 0, 0, 128 give {0, 2}, {1, 2}, {2, 1}. A
// run ends with its row even if the next row starts with the same kind, so the lengths for one row
// add up to the width.
void Image::buildSpanList() {
    SpanList built;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* p = row(y);
        int32_t x = 0;
        while (x < width) {
            const int32_t kind = spanKind(p[x]);
            if (kind != 0) hasAlpha = true;
            int32_t end = x + 1;
            while (end < width && spanKind(p[end]) == kind) ++end;
            built.push_back(Span{kind, end - x});
            x = end;
        }
    }
    spans.assign(built.begin(), built.end());
    spans.shrink_to_fit();
    hasSpanList = true;
}

void Image::fillPixels(uint32_t colour) { std::fill(pixels.begin(), pixels.end(), colour); }

void Image::setPixel(int32_t x, int32_t y, uint32_t colour) {
    if (x >= 0 && x < width && y >= 0 && y < height) row(y)[x] = colour;
}

// Both ends are inclusive and may come in either order: 2 and 4 inside the row colour three
// pixels. The width test must come first, because std::clamp needs an upper bound no lower than 0.
void Image::fillSpan(int32_t x0, int32_t y, int32_t x1, uint32_t colour) {
    if (y < 0 || y >= height || width <= 0) return;
    if (x1 < x0) std::swap(x0, x1);
    x0 = std::clamp(x0, 0, width - 1);
    x1 = std::clamp(x1, 0, width - 1);
    uint32_t* p = row(y);
    std::fill(p + x0, p + x1 + 1, colour);
}

void Image::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    // Summed in 64 bits so that a large x plus w cannot overflow. The right and bottom edges are
    // exclusive: x = -3 with w = 10 clips to columns 0 to 6. Zero or negative sizes draw nothing.
    int64_t left = x, top = y, right = int64_t(x) + w, bottom = int64_t(y) + h;
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    if (left >= width || top >= height) return;
    right = std::min<int64_t>(right, width);
    bottom = std::min<int64_t>(bottom, height);
    if (right <= left || bottom <= top) return;
    for (int64_t r = top; r < bottom; ++r)
        fillSpan(int32_t(left), int32_t(r), int32_t(right - 1), colour);
}

void Image::mirrorHorizontally() {
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* p = row(y);
        // Stops at half the width, or pairs would be swapped back; in a row of 5 the middle pixel
        // stays.
        for (int32_t j = 0; j < width / 2; ++j) std::swap(p[j], p[width - 1 - j]);
    }
}

// ---------------------------------------------------------------------------------------
// ScreenImage

ScreenImage::ScreenImage() {
    // Starts as an opaque grey ramp: entry 0x7F is 0xFF7F7F7F.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000 | i * 0x010101;
}

// `entries` must point to 256 words. They are copied, so the caller's table need not outlive the
// call. The count rises even if the colours are the same as before.
void ScreenImage::setPalette(const uint32_t* entries) {
    std::memcpy(palette, entries, sizeof palette);
    ++changeCount;
}

}  // namespace zorvik
