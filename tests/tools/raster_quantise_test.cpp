// SVG frames checked against their size, rasterised to straight colour, and quantised
// jointly with index 253 kept for transparency.
#include <gtest/gtest.h>

#include <set>

#include "asset_table.h"
#include "quantise.h"
#include "svg_raster.h"
#include "temp_tree.h"

namespace {

using testtree::svg;
using testtree::TempDir;

TEST(SvgFrames, MustHaveExactlyTheirFrameSize) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        const char* messagePart;  // nullptr: accepted
    };
    const Case cases[] = {
        {"exact", svg(21, 23), nullptr},
        {"one px too wide", svg(22, 23), "size is 22px x 23px, the frame is 21x23"},
        {"no width", "<svg xmlns=\"http://www.w3.org/2000/svg\" height=\"23\"/>",
         "the frame is 21x23"},
        {"width in mm", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"21mm\" height=\"23\"/>",
         "21mm"},
        {"shifted viewBox", svg(21, 23, "#fff", 1, "1 0 21 23"), "viewBox is \"1 0 21 23\""},
        {"not an SVG", "hello", "00-x.svg"},
    };
    for (const Case& c : cases) {
        const auto file = dir.write("00-x.svg", c.text);
        assetc::RgbaImage image;
        std::string error;
        const bool ok = assetc::rasteriseSvg(file, 21, 23, image, &error);
        EXPECT_EQ(ok, c.messagePart == nullptr) << c.what << ": " << error;
        if (c.messagePart) {
            EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.what << ": " << error;
        } else {
            EXPECT_EQ(image.width, 21);
            EXPECT_EQ(image.pixels.size(), 21u * 23u * 4u);
        }
    }
    assetc::RgbaImage image;
    std::string error;
    EXPECT_FALSE(assetc::rasteriseSvg(dir.path / "missing.svg", 4, 4, image, &error));
    EXPECT_NE(error.find("missing.svg"), std::string::npos);
}

TEST(SvgFrames, GiveStraightColourAndAlpha) {
    TempDir dir;
    const auto file = dir.write(
        "f.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\" viewBox=\"0 0 4 2\">"
        "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\" fill=\"#ff8000\" fill-opacity=\"0.5\"/>"
        "<rect x=\"2\" y=\"0\" width=\"1\" height=\"2\" fill=\"#204060\"/></svg>");
    assetc::RgbaImage image;
    std::string error;
    ASSERT_TRUE(assetc::rasteriseSvg(file, 4, 2, image, &error)) << error;
    const uint8_t* half = &image.pixels[0];
    EXPECT_NEAR(half[0], 255, 1);
    EXPECT_NEAR(half[1], 128, 2);
    EXPECT_EQ(half[2], 0);
    EXPECT_NEAR(half[3], 128, 1);
    const uint8_t* solid = &image.pixels[2 * 4];
    EXPECT_EQ((std::vector<uint8_t>(solid, solid + 4)),
              (std::vector<uint8_t>{0x20, 0x40, 0x60, 255}));
    EXPECT_EQ(image.pixels[3 * 4 + 3], 0);
}

TEST(Unpremultiply, RestoresTheColourOfTranslucentPixels) {
    uint8_t out[4];
    assetc::unpremultiply(0x80400000u, out);  // alpha 128, red premultiplied to 64
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(out[3], 128);
    assetc::unpremultiply(0x00000000u, out);
    EXPECT_EQ(out[3], 0);
    assetc::unpremultiply(0x10FFFFFFu, out);  // out-of-range input is clamped
    EXPECT_EQ(out[0], 255);
}

assetc::RgbaImage rgba(int w, int h, std::vector<uint32_t> rgbaWords) {
    assetc::RgbaImage img{w, h, {}};
    for (uint32_t v : rgbaWords)
        for (int shift : {24, 16, 8, 0}) img.pixels.push_back(uint8_t(v >> shift));
    return img;
}

TEST(Quantising, KeepsFlatColoursAndReservesIndex253) {
    // Two frames of one batch share colours; the second has no alpha plane.
    const auto a =
        rgba(3, 2, {0xFF000080, 0x00FF00FF, 0x00000000, 0x0000FFFF, 0xFF000000, 0x0000FF10});
    const auto b = rgba(2, 1, {0x00FF00FF, 0x12345600});
    assetc::QuantisedBatch q;
    std::string error;
    ASSERT_TRUE(assetc::quantiseBatch({{&a, true}, {&b, false}}, q, &error)) << error;
    ASSERT_EQ(q.colour.size(), 2u);
    ASSERT_EQ(q.alpha.size(), 1u);
    const auto& ca = q.colour[0].pixels;
    // Alpha 0 (also with a colour in it) is index 253; every visible pixel another index.
    EXPECT_EQ(ca[2], assetc::kTransparentIndex);
    EXPECT_EQ(ca[4], assetc::kTransparentIndex);
    for (size_t i : {0u, 1u, 3u, 5u}) EXPECT_NE(ca[i], assetc::kTransparentIndex);
    // Translucent pixels keep their full colour; their alpha goes to the alpha plane.
    EXPECT_EQ(q.palette[ca[0]], (assetc::Rgb{255, 0, 0}));
    EXPECT_EQ(q.palette[ca[5]], (assetc::Rgb{0, 0, 255}));
    EXPECT_EQ(q.alpha[0].pixels, (std::vector<uint8_t>{0x80, 0xFF, 0, 0xFF, 0, 0x10}));
    // One palette for the batch: the same green in both frames has the same index.
    EXPECT_EQ(q.colour[1].pixels[0], ca[1]);
    // A frame without alpha is opaque throughout: its clear pixel became the backdrop.
    EXPECT_NE(q.colour[1].pixels[1], assetc::kTransparentIndex);
    EXPECT_EQ(q.palette[q.colour[1].pixels[1]], assetc::kBackdrop);
}

TEST(Quantising, UsesAtMost255ColoursAndNever253ForOne) {
    // A gradient of 64 x 64 distinct colours forces a full palette.
    assetc::RgbaImage img{64, 64, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            img.pixels.insert(img.pixels.end(),
                              {uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2), 255});
    assetc::QuantisedBatch q;
    std::string error;
    ASSERT_TRUE(assetc::quantiseBatch({{&img, false}}, q, &error)) << error;
    std::set<uint8_t> used(q.colour[0].pixels.begin(), q.colour[0].pixels.end());
    EXPECT_EQ(used.count(assetc::kTransparentIndex), 0u);
    EXPECT_LE(used.size(), 255u);
    EXPECT_GT(used.size(), 200u);
    EXPECT_TRUE(q.alpha.empty());
}

TEST(Quantising, IndexMapSkips253) {
    EXPECT_EQ(assetc::paletteIndexOf(0), 0);
    EXPECT_EQ(assetc::paletteIndexOf(252), 252);
    EXPECT_EQ(assetc::paletteIndexOf(253), 254);
    EXPECT_EQ(assetc::paletteIndexOf(254), 255);
}

}  // namespace
