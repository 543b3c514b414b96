// Drawing one image into another: clipping, then the cheapest of three transfers
// (block copy, span list, per pixel), with 8-bit blending of translucent pixels.
#include <algorithm>
#include <cstring>

#include "graphics/image.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// out = (d × (256 − a) + s × a) >> 8 per channel, on masked fields: red and blue share one
// multiply, green takes another. The destination always ends opaque.
inline uint32_t blendPixel(uint32_t d, uint32_t s, uint32_t a) {
    const uint32_t ia = 256 - a;
    const uint32_t rb = (((d & 0xFF00FF) * ia + (s & 0xFF00FF) * a) >> 8) & 0xFF00FF;
    const uint32_t g = (((d & 0x00FF00) * ia + (s & 0x00FF00) * a) >> 8) & 0x00FF00;
    return 0xFF000000 | rb | g;
}

// Blends a run of pixels whose alphas all lie in 1..254 (a translucent span).
inline void blendRun(uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes; every product and sum stays below 65536, so
    // the result is bit-exact with the scalar formula.
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i sLo = _mm_unpacklo_epi8(s, zero);
        const __m128i sHi = _mm_unpackhi_epi8(s, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero);
        const __m128i dHi = _mm_unpackhi_epi8(d, zero);
        // Broadcast each pixel's alpha (lane 3 of its four) to all its lanes.
        __m128i aLo = _mm_shufflelo_epi16(sLo, _MM_SHUFFLE(3, 3, 3, 3));
        aLo = _mm_shufflehi_epi16(aLo, _MM_SHUFFLE(3, 3, 3, 3));
        __m128i aHi = _mm_shufflelo_epi16(sHi, _MM_SHUFFLE(3, 3, 3, 3));
        aHi = _mm_shufflehi_epi16(aHi, _MM_SHUFFLE(3, 3, 3, 3));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(k256, aLo)),
                                   _mm_mullo_epi16(sLo, aLo));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(k256, aHi)),
                                   _mm_mullo_epi16(sHi, aHi));
        lo = _mm_srli_epi16(lo, 8);
        hi = _mm_srli_epi16(hi, 8);
        const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i) dst[i] = blendPixel(dst[i], src[i], src[i] >> 24);
}

}  // namespace

void Image::draw(const Image& source, int32_t x, int32_t y) {
    const int64_t W = width, H = height, w = source.width, h = source.height;
    const int64_t sx = x, sy = y;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
    if (sx + w < 0 || sx >= W || sy + h < 0 || sy >= H) return;

    const int32_t x0 = sx < 0 ? int32_t(-sx) : 0;
    const int32_t x1 = sx + w > W ? int32_t(W - sx) : int32_t(w);
    const int32_t y0 = sy < 0 ? int32_t(-sy) : 0;
    const int32_t y1 = sy + h > H ? int32_t(H - sy) : int32_t(h);
    if (x1 <= x0 || y1 <= y0) return;
    const bool clipLeft = sx < 0, clipRight = sx + w > W, clipTop = sy < 0;
    const int32_t cols = x1 - x0;

    if (!source.hasAlpha) {
        for (int32_t r = y0; r < y1; ++r)
            std::memmove(row(int32_t(sy + r)) + sx + x0, source.row(r) + x0,
                        size_t(cols) * sizeof(uint32_t));
        return;
    }

    if (source.hasSpanList && !clipLeft && !clipRight && !clipTop) {
        // The spans run on from row to row; only rows cut off at the bottom are left out.
        // A span list that no longer fits the image is followed only as far as each row
        // and the list itself reach.
        const Span* span = source.spans.data();
        const Span* const spanEnd = span + source.spans.size();
        const int32_t sw = source.width;
        for (int32_t r = 0; r < y1 && span != spanEnd; ++r) {
            const uint32_t* src = source.row(r);
            uint32_t* dst = row(int32_t(sy + r)) + sx;
            int32_t c = 0;
            while (c < sw && span != spanEnd) {
                const int32_t n = std::min(span->length, sw - c);
                if (n > 0) {
                    if (span->kind == 0)
                        std::memmove(dst + c, src + c, size_t(n) * sizeof(uint32_t));
                    else if (span->kind == 2)
                        blendRun(dst + c, src + c, n);
                    c += n;
                }
                ++span;
            }
        }
        return;
    }

    for (int32_t r = y0; r < y1; ++r) {
        const uint32_t* src = source.row(r);
        uint32_t* dst = row(int32_t(sy + r)) + sx;
        for (int32_t c = x0; c < x1; ++c) {
            const uint32_t s = src[c];
            const uint32_t a = s >> 24;
            if (a == 255)
                dst[c] = s;
            else if (a != 0)
                dst[c] = blendPixel(dst[c], s, a);
        }
    }
}

void drawToScreen(const Image& source, int32_t x, int32_t y) { screenImage.draw(source, x, y); }
