// The run-length frames: the escape byte choice and lossless round trips.
#include "rle.h"

#include <gtest/gtest.h>

#include <numeric>

using assetc::IndexedFrame;

namespace {

// Checks the run-length coding of indexed frames from the choice of escape byte to whole files. A
// frame is coded as a 12-byte header with its size, its escape byte and then a stream in which a
// run is written as escape, value, count and other pixels stand for themselves. The escape is the
// rarest pixel value, because a pixel equal to it has to be written as a run even when it stands
// alone. Whole files are encoded, decoded and compared, and damaged ones have to be refused.
IndexedFrame frame(int w, int h, std::vector<uint8_t> px) { return {w, h, std::move(px)}; }

TEST(EscapeByte, IsTheLeastFrequentValueLowestFirst) {
    struct Case {
        const char* what;
        std::vector<uint8_t> pixels;
        uint8_t escape;
    };
    std::vector<uint8_t> everyValue(256);
    std::iota(everyValue.begin(), everyValue.end(), 0);
    std::vector<uint8_t> allButSeven = everyValue;
    // Two full sets less one 7 make 511 pixels, which leaves 7 as the single rarest value.
    allButSeven.insert(allButSeven.end(), everyValue.begin(), everyValue.end());
    allButSeven.erase(std::find(allButSeven.begin(), allButSeven.end(), 7));
    const Case cases[] = {
        {"value 0 absent", {5, 5, 253, 1}, 0},
        {"0 present, 2 absent", {0, 1, 3}, 2},
        {"every value once: the lowest", everyValue, 0},
        {"every value twice but 7 once", allButSeven, 7},
        {"empty frame", {}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(assetc::chooseEscape(c.pixels), c.escape) << c.what;
}

TEST(RleEncoding, StartsWithTheDocumentedRun) {
    // Escape byte 1, then 21 transparent pixels as one run: 01 01 FD 15.
    std::vector<uint8_t> px(21, 253);
    px.push_back(0);
    px.push_back(2);
    std::vector<uint8_t> out;
    assetc::encodeFrame(frame(23, 1, px), out);
    // Width 23 and height 1 follow the tag as two bytes each, high byte first. The escape is 1,
    // the lowest value absent from 253, 0 and 2.
    const std::vector<uint8_t> expected = {'k', 'q', 'v', '/', 'r', 'l',  'e', 0, 0,
                                           23,  0,   1,   1,   1,   0xFD, 21,  0, 2};
    EXPECT_EQ(out, expected);
}

TEST(RleEncoding, ShortRunsStayLiteralAndTheEscapeAlwaysRuns) {
    // 0..8 three times each, 9..255 once: 9 is the lowest of the rarest values.
    std::vector<uint8_t> px;
    for (int v = 0; v <= 8; ++v) px.insert(px.end(), 3, uint8_t(v));  // runs of 3: literal
    for (int v = 10; v < 256; ++v) px.push_back(uint8_t(v));
    // Placed last, so that its run is found in the final three bytes of the stream.
    px.push_back(9);
    std::vector<uint8_t> out;
    assetc::encodeFrame(frame(int(px.size()), 1, px), out);
    ASSERT_EQ(out[12], 9);  // escape
    const std::vector<uint8_t> stream(out.begin() + 13, out.end());
    // 27 + 246 + 1 = 274 pixels: 273 literals and one run of 3 bytes make 276.
    EXPECT_EQ(stream.size(), px.size() - 1 + 3);  // all literal but the escape's own run
    EXPECT_EQ(std::vector<uint8_t>(stream.end() - 3, stream.end()),
              (std::vector<uint8_t>{9, 9, 1}));
}

TEST(RleEncoding, RoundTripsEveryKindOfFrame) {
    std::vector<IndexedFrame> frames;
    // Both sides also need more than one byte in the header. The 120000 pixels take 471 runs of at
    // most 255, or 1413 bytes, which fits the 2000 allowed for this frame in the size check below.
    frames.push_back(frame(400, 300, std::vector<uint8_t>(400 * 300, 253)));  // runs > 255
    std::vector<uint8_t> noise(37 * 29);
    uint32_t s = 12345;
    // A fixed seed and unsigned wrap-around give the same noise on each run of the test.
    for (uint8_t& b : noise) b = uint8_t((s = s * 1103515245u + 12345u) >> 24);
    frames.push_back(frame(37, 29, noise));  // every value
    std::vector<uint8_t> mixed;
    // Seven zeros alternate with 14 changing values: 0 to 6 are zero, 7 to 20 keep their value, 21
    // to 27 are zero again.
    for (int i = 0; i < 600; ++i) mixed.push_back(uint8_t(i / 7 % 3 == 0 ? 0 : i % 256));
    frames.push_back(frame(20, 30, mixed));
    // The height 5 has to survive although there are no pixels.
    frames.push_back(frame(0, 5, {}));  // empty
    frames.push_back(frame(1, 1, {253}));
    const std::vector<uint8_t> file = assetc::encodeFile(frames);
    std::string error;
    const auto decoded = assetc::decodeFile(file.data(), file.size(), &error);
    ASSERT_TRUE(decoded) << error;
    ASSERT_EQ(decoded->size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ((*decoded)[i].width, frames[i].width);
        EXPECT_EQ((*decoded)[i].height, frames[i].height);
        EXPECT_EQ((*decoded)[i].pixels, frames[i].pixels) << "frame " << i;
    }
    // Long transparent stretches pack well: 120000 pixels in runs of 255.
    EXPECT_LT(file.size(), 2000u + noise.size() * 2 + mixed.size() * 2);
}

TEST(RleDecoding, RejectsDamagedFilesWithoutReadingPastThem) {
    const std::vector<uint8_t> good =
        assetc::encodeFile({frame(4, 4, std::vector<uint8_t>(16, 7))});
    // Starts with a cut at 0, so empty input is refused too.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(assetc::decodeFile(good.data(), cut)) << "cut at " << cut;
    std::vector<uint8_t> badMagic = good;
    badMagic[3] = 'X';
    EXPECT_FALSE(assetc::decodeFile(badMagic.data(), badMagic.size()));
    // Even one extra byte after the last frame has to fail, not be ignored.
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(assetc::decodeFile(trailing.data(), trailing.size()));
}

}  // namespace
