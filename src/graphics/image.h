#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvik {

class DataFile;

// Spans of one kind of alpha, row by row: 0 opaque, 1 transparent, 2 translucent.
struct Span {
    int32_t kind;
    int32_t length;
};
using SpanList = std::vector<Span>;

// Width × height elements, row-major; the base shared by colour and index images.
template <typename T>
class PixelBuffer {
public:
    int32_t width = 0;
    int32_t height = 0;
    std::vector<T> pixels;
    int32_t hotSpotX = 0;
    int32_t hotSpotY = 0;
    T* row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
    const T* row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
};

// 8-bit colour indices (or alpha values) of one frame while it is loaded.
class IndexedImage : public PixelBuffer<uint8_t> {
public:
    IndexedImage();
    void resize(int32_t w, int32_t h);
    bool load(DataFile& file);
};

// A 32-bit 0xAARRGGBB picture with a hot spot, a has-alpha flag and an optional span list.
class Image : public PixelBuffer<uint32_t> {
public:
    Image();
    Image(int32_t w, int32_t h);
    virtual ~Image();

    void resize(int32_t w, int32_t h);
    bool loadFrame(DataFile& file);
    bool loadFrameWithAlpha(DataFile& colour, DataFile& alpha);
    void updateAlphaFlag();
    void fadeAlpha(uint8_t amount);
    Image* clone() const;
    void buildSpanList();
    void draw(const Image& source, int32_t x, int32_t y);

    // Painting helpers the game uses for panels, boxes and mirrored frames.
    void fillPixels(uint32_t colour);
    void setPixel(int32_t x, int32_t y, uint32_t colour);
    void fillSpan(int32_t x0, int32_t y, int32_t x1, uint32_t colour);
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void mirrorHorizontally();

    bool hasAlpha = false;
    bool hasSpanList = false;
    SpanList spans;
};

// The one program-wide picture every node draws into; it also holds the current palette
// that loading turns colour indices into colours through.
class ScreenImage : public Image {
public:
    ScreenImage();
    void setPalette(const uint32_t* entries);
    uint32_t paletteChangeCount() const { return changeCount; }
    uint32_t paletteEntry(uint32_t index) const { return palette[index & 0xFF]; }
    const uint32_t* currentPalette() const { return palette; }

private:
    uint32_t palette[256];
    uint32_t changeCount = 0;
};

extern ScreenImage screenImage;
void drawToScreen(const Image& source, int32_t x, int32_t y);

}  // namespace zorvik
