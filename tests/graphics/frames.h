#pragma once
// Builders for run-length frame files and small images used across the graphics tests.
#include <cstdint>
#include <random>
#include <vector>

#include "graphics/image.h"
#include "support/file_builders.h"

namespace zorvik {

namespace testframes {

using testfiles::Bytes;

// One frame record with the given raw stream (escape byte first).
inline Bytes rawFrame(uint16_t w, uint16_t h, const Bytes& stream) {
    Bytes out;
    testfiles::putText(out, "kqv/rle");
    out.push_back(0);
    testfiles::putU16BE(out, w);
    testfiles::putU16BE(out, h);
    testfiles::putBytes(out, stream);
    return out;
}

// Encodes indices as an encoder would: runs for repeats of 4 or more and for the escape
// byte itself, literals otherwise.
inline Bytes encodeFrame(uint16_t w, uint16_t h, const Bytes& indices, uint8_t escape = 0xFE) {
    Bytes stream{escape};
    for (size_t i = 0; i < indices.size();) {
        size_t n = 1;
        while (i + n < indices.size() && indices[i + n] == indices[i] && n < 255) ++n;
        if (n >= 4 || indices[i] == escape) {
            stream.insert(stream.end(), {escape, indices[i], uint8_t(n)});
            i += n;
        } else {
            stream.push_back(indices[i]);
            ++i;
        }
    }
    return rawFrame(w, h, stream);
}

// A file of frames: the count, then the records.
inline Bytes aniFile(const std::vector<Bytes>& frames) {
    Bytes out;
    testfiles::putU16BE(out, uint16_t(frames.size()));
    for (const Bytes& f : frames) testfiles::putBytes(out, f);
    return out;
}

// A sprite-like picture: transparent border, anti-aliased edge, opaque interior, with a
// few translucent and transparent pixels inside.
inline Image spriteImage(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    Image img(w, h);
    const float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const float dx = (x - cx) / (cx + 0.5f), dy = (y - cy) / (cy + 0.5f);
            const float r = dx * dx + dy * dy;
            uint32_t a = r < 0.6f ? 255 : r < 1.0f ? uint32_t(1 + rng() % 254) : 0;
            if (rng() % 23 == 0) a = rng() % 256;
            img.row(y)[x] = a << 24 | (rng() & 0xFFFFFF);
        }
    img.updateAlphaFlag();
    return img;
}

}  // namespace testframes

}  // namespace zorvik
