// Drawing one image into another: clipping, then the cheapest of three transfers
// (block copy, span list, per pixel), with 8-bit blending of translucent pixels.
#include <algorithm>
#include <cstring>

#include "graphics/image.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorvik {

namespace {

// out = (d × (256 − a) + s × a) >> 8 per channel, on masked fields: red and blue share one
// multiply, green takes another. The destination always ends opaque.
inline uint32_t blendPixel(uint32_t d, uint32_t s, uint32_t a) {
    const uint32_t ia = 256 - a;
    const uint32_t rb = (((d & 0xFF00FF) * ia + (s & 0xFF00FF) * a) >> 8) & 0xFF00FF;
    const uint32_t g = (((d & 0x00FF00) * ia + (s & 0x00FF00) * a) >> 8) & 0x00FF00;
    return 0xFF000000 | rb | g;
}

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes, bit-exact with the scalar formula for alphas
// 1..254.
inline __m128i blend4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sLo = _mm_unpacklo_epi8(s, zero);
    const __m128i sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero);
    const __m128i dHi = _mm_unpackhi_epi8(d, zero);
    // Broadcast each pixel's alpha (lane 3 of its four) to all its lanes.
    __m128i aLo = _mm_shufflelo_epi16(sLo, _MM_SHUFFLE(3, 3, 3, 3));
    aLo = _mm_shufflehi_epi16(aLo, _MM_SHUFFLE(3, 3, 3, 3));
    __m128i aHi = _mm_shufflelo_epi16(sHi, _MM_SHUFFLE(3, 3, 3, 3));
    aHi = _mm_shufflehi_epi16(aHi, _MM_SHUFFLE(3, 3, 3, 3));
    // d × (256 − a) + s × a = (d << 8) + (s − d) × a: the sum lies in 0..65280, so the
    // wrap-around of the 16-bit intermediate products cancels out.
    __m128i lo =
        _mm_add_epi16(_mm_slli_epi16(dLo, 8), _mm_mullo_epi16(_mm_sub_epi16(sLo, dLo), aLo));
    __m128i hi =
        _mm_add_epi16(_mm_slli_epi16(dHi, 8), _mm_mullo_epi16(_mm_sub_epi16(sHi, dHi), aHi));
    lo = _mm_srli_epi16(lo, 8);
    hi = _mm_srli_epi16(hi, 8);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u)));
}
#endif

// Blends a run of n pixels whose alphas all lie in 1..254 (a translucent span). `room` is
// how many pixels the source and destination rows hold from here on (at least n): a short
// tail is then blended four at a time too, keeping the pixels after the run unchanged.
inline void blendRun(uint32_t* dst, const uint32_t* src, int32_t n, int32_t room) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend4(d, s));
    }
    if (i < n && i + 4 <= room) {
        static const int32_t kLanes[4][4] = {
            {0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}};
        const __m128i take = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes[n - i]));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i out =
            _mm_or_si128(_mm_and_si128(take, blend4(d, s)), _mm_andnot_si128(take, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
        return;
    }
#else
    (void)room;
#endif
    for (; i < n; ++i) dst[i] = blendPixel(dst[i], src[i], src[i] >> 24);
}

// Copies an opaque span. Spans are short (tens of pixels), where an inline vector loop
// beats a library call; the last four pixels are copied with one overlapping store.
inline void copyRun(uint32_t* dst, const uint32_t* src, int32_t n) {
#if defined(__SSE2__)
    if (n >= 4) {
        int32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), b);
        }
        if (i + 4 <= n) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
            i += 4;
        }
        if (i < n)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 4)));
        return;
    }
#endif
    for (int32_t i = 0; i < n; ++i) dst[i] = src[i];
}

// Per pixel by its own alpha: 255 replaces, 0 leaves the destination, others blend.
inline void pixelRun(uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i full = _mm_set1_epi32(255);
    const __m128i none = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i opaque = _mm_cmpeq_epi32(a, full);
        const __m128i clear = _mm_cmpeq_epi32(a, none);
        const int opaqueBits = _mm_movemask_epi8(opaque);
        if (opaqueBits == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const int clearBits = _mm_movemask_epi8(clear);
        if (clearBits == 0xFFFF) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i mixed = blend4(d, s);
        const __m128i keep = _mm_or_si128(opaque, clear);
        const __m128i out =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)),
                         _mm_andnot_si128(keep, mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i) {
        const uint32_t s = src[i];
        const uint32_t a = s >> 24;
        if (a == 255)
            dst[i] = s;
        else if (a != 0)
            dst[i] = blendPixel(dst[i], s, a);
    }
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
    const bool clipLeft = sx<0, clipRight = sx + w> W, clipTop = sy < 0;
    const int32_t cols = x1 - x0;

    if (!source.hasAlpha) {
        // Full-width rows lie back to back in both images: one block (the club picture).
        if (cols == width && cols == source.width) {
            std::memmove(row(int32_t(sy + y0)), source.row(y0),
                         size_t(cols) * size_t(y1 - y0) * sizeof(uint32_t));
            return;
        }
        for (int32_t r = y0; r < y1; ++r)
            std::memmove(row(int32_t(sy + r)) + sx + x0, source.row(r) + x0,
                         size_t(cols) * sizeof(uint32_t));
        return;
    }

    if (source.hasSpanList && !clipLeft && !clipRight && !clipTop) {
        // The spans run on from row to row; only rows cut off at the bottom are left out.
        // A span list that no longer fits the image is followed only as far as each row
        // and the list itself reach. The walk keeps the row pointers and what is left of
        // the row in registers: per span it is one load, one clamp and the kind test,
        // translucent first (rims are the most common span of anti-aliased figures).
        const Span* span = source.spans.data();
        const Span* const spanEnd = span + source.spans.size();
        const int32_t sw = source.width;
        for (int32_t r = 0; r < y1 && span != spanEnd; ++r) {
            const uint32_t* src = source.row(r);
            uint32_t* dst = row(int32_t(sy + r)) + sx;
            int32_t left = sw;
            do {
                const Span s = *span++;
                const int32_t n = std::min(s.length, left);
                if (n <= 0) continue;
                if (s.kind == 2)
                    blendRun(dst, src, n, left);
                else if (s.kind == 0)
                    copyRun(dst, src, n);
                left -= n;
                src += n;
                dst += n;
            } while (left > 0 && span != spanEnd);
        }
        return;
    }

    for (int32_t r = y0; r < y1; ++r)
        pixelRun(row(int32_t(sy + r)) + sx + x0, source.row(r) + x0, cols);
}

void drawToScreen(const Image& source, int32_t x, int32_t y) { screenImage.draw(source, x, y); }

}  // namespace zorvik
