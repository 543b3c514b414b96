/*
 * Packs indexed frames into escape-coded runs and unpacks them again. encodeFile writes the frame
 * count and lets encodeFrame append each frame, which picks its own escape byte through
 * chooseEscape and stores it in the header. decodeFile needs no stream length: it reads tokens
 * until width * height pixels are there, and the next header follows directly.
 */
#include "rle.h"

#include <array>
#include <cstring>

namespace assetc {

namespace {
constexpr char kMagic[8] = {'k', 'q', 'v', '/', 'r', 'l', 'e', '\0'};

void putU16BE(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
}  // namespace

uint8_t chooseEscape(const std::vector<uint8_t>& pixels) {
    std::array<size_t, 256> counts{};
    for (uint8_t p : pixels) ++counts[p];
    int best = 0;
    for (int v = 1; v < 256; ++v)
        if (counts[size_t(v)] < counts[size_t(best)]) best = v;
    return uint8_t(best);
}

void encodeFrame(const IndexedFrame& frame, std::vector<uint8_t>& out) {
    out.insert(out.end(), kMagic, kMagic + 8);
    putU16BE(out, unsigned(frame.width));
    putU16BE(out, unsigned(frame.height));
    const uint8_t escape = chooseEscape(frame.pixels);
    out.push_back(escape);
    const std::vector<uint8_t>& px = frame.pixels;
    size_t i = 0;
    while (i < px.size()) {
        const uint8_t v = px[i];
        size_t run = 1;
        while (i + run < px.size() && px[i + run] == v && run < 255) ++run;
        // A token costs three bytes, so a run of three gains nothing, while the escape value needs
        // a token even when alone. 300 equal bytes become runs of 255 and 45, six bytes in total.
        if (run >= kMinRun || v == escape) {
            out.push_back(escape);
            out.push_back(v);
            out.push_back(uint8_t(run));
        } else {
            out.insert(out.end(), run, v);
        }
        i += run;
    }
}

std::vector<uint8_t> encodeFile(const std::vector<IndexedFrame>& frames) {
    std::vector<uint8_t> out;
    putU16BE(out, unsigned(frames.size()));
    for (const IndexedFrame& f : frames) encodeFrame(f, out);
    return out;
}

std::optional<std::vector<IndexedFrame>> decodeFile(const uint8_t* data, size_t size,
                                                    std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<IndexedFrame>> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (size < 2) return fail("shorter than the frame count");
    size_t pos = 0;
    const unsigned count = unsigned(data[0]) << 8 | data[1];
    pos = 2;
    std::vector<IndexedFrame> frames;
    for (unsigned f = 0; f < count; ++f) {
        const std::string where = "frame " + std::to_string(f) + ": ";
        // pos never passes size, so this subtraction cannot wrap.
        if (size - pos < 13) return fail(where + "header cut short");
        if (std::memcmp(data + pos, kMagic, 8) != 0) return fail(where + "no magic");
        IndexedFrame frame;
        frame.width = data[pos + 8] << 8 | data[pos + 9];
        frame.height = data[pos + 10] << 8 | data[pos + 11];
        const uint8_t escape = data[pos + 12];
        pos += 13;
        const size_t want = size_t(frame.width) * size_t(frame.height);
        frame.pixels.reserve(want);
        while (frame.pixels.size() < want) {
            if (pos >= size) return fail(where + "stream cut short");
            const uint8_t b = data[pos++];
            if (b != escape) {
                frame.pixels.push_back(b);
                continue;
            }
            if (size - pos < 2) return fail(where + "run cut short");
            const uint8_t v = data[pos];
            const size_t n = data[pos + 1];
            pos += 2;
            // Clipping the run makes the frame end at exactly want pixels. A run of 0 adds nothing
            // and the loop reads on.
            frame.pixels.insert(frame.pixels.end(), std::min(n, want - frame.pixels.size()), v);
        }
        frames.push_back(std::move(frame));
    }
    if (pos != size) return fail("bytes after the last frame");
    return frames;
}

}  // namespace assetc
