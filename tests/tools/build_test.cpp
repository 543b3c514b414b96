// Whole builds on small source trees: every output, the same bytes twice, and a clear
// failure that writes nothing when a source is wrong.
#include "build.h"

#include <gtest/gtest.h>

#include "asset_table.h"
#include "byte_io.h"
#include "rle.h"
#include "stored_zip.h"
#include "temp_tree.h"

namespace {

namespace fs = std::filesystem;
using testtree::TempDir;

// Points a build at the layout writeSourceTree makes under dir. The callers put out in the same
// folder, so the results are removed with it.
assetc::BuildOptions optionsFor(const TempDir& dir, const fs::path& out) {
    return {dir.path / "art", dir.path / "font" / "glyphs.txt", dir.path / "sound", out, 0};
}

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::vector<uint8_t> b;
    assetc::readWholeFile(p, b);
    return b;
}

TEST(AssetBuild, WritesEveryOutputAndTheSameBytesTwice) {
    TempDir dir;
    testtree::writeSourceTree(dir);
    std::vector<std::string> summary;
    std::string error;
    ASSERT_TRUE(assetc::buildAssets(optionsFor(dir, dir.path / "out1"), summary, &error)) << error;
    assetc::BuildOptions single = optionsFor(dir, dir.path / "out2");
    // The first build keeps the thread setting from optionsFor and this one uses a single thread,
    // so equal bytes show that the order in which jobs finish does not reach the output.
    single.threads = 1;
    ASSERT_TRUE(assetc::buildAssets(single, summary, &error)) << error;

    std::vector<std::string> names = {"zorvik.zip", "font.ani", "icon341.rgba"};
    for (int clip : assetc::clipNumbers()) names.push_back("wave/" + std::to_string(clip) + ".wav");
    for (const std::string& name : names) {
        const auto a = bytesOf(dir.path / "out1" / name);
        // Needed besides the comparison: bytesOf drops a read error, and a file missing from both
        // builds would compare equal.
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, bytesOf(dir.path / "out2" / name)) << name;
    }

    const auto zip = assetc::scanLocalHeaders(bytesOf(dir.path / "out1" / "zorvik.zip"));
    ASSERT_TRUE(zip);
    std::vector<std::string> entries;
    for (const auto& h : *zip) entries.push_back(h.name);
    // Compared as a list, so the order of the local headers counts as well as the names: palettes
    // first, then the .ani files.
    const std::vector<std::string> expected = {
        "gamepal.pal",        "intro_vrim01.pal",  "background_vrim01.pal",
        "numbers_vrim01.pal", "gaster_vrim01.pal", "misc_vrim02.pal",
        "background.ani",     "background_a.ani",  "numbers.ani",
        "numbers_a.ani",      "intro.ani",         "bartender.ani",
        "bartender_a.ani",    "barsnubbar.ani",    "barsnubbar_a.ani",
        "dansare.ani",        "dansare_a.ani",     "misc.ani",
        "misc_a.ani"};
    EXPECT_EQ(entries, expected);

    const auto icon = bytesOf(dir.path / "out1" / "icon341.rgba");
    // Width and height as two 4-byte words, then 64 * 64 pixels of 4 bytes: 16392 bytes in all.
    ASSERT_EQ(icon.size(), 8u + 64u * 64u * 4u);
    EXPECT_EQ(assetc::getU32LE(&icon[0]), 64u);
    EXPECT_EQ(assetc::getU32LE(&icon[4]), 64u);
    EXPECT_EQ(icon[8 + 3], 0);  // a clear corner
    // Pixel (32, 32) lies 2080 pixels in; at 4 bytes each, plus the 8-byte header, that is byte
    // 8328. The last of its four bytes is the alpha, 255 here against 0 in the corner.
    const size_t centre = 8 + (32 * 64 + 32) * 4;
    EXPECT_EQ((std::vector<uint8_t>(icon.begin() + long(centre), icon.begin() + long(centre) + 4)),
              (std::vector<uint8_t>{255, 0, 255, 255}));

    const auto font = bytesOf(dir.path / "out1" / "font.ani");
    const auto strip = assetc::decodeFile(font.data(), font.size());
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->size(), 1u);
    EXPECT_EQ((*strip)[0].width, 752);
    EXPECT_EQ((*strip)[0].height, 14);
}

TEST(AssetBuild, FailsClearlyAndWritesNothing) {
    // spoil damages one thing in a good source tree. message is only a part of the error that must
    // come back, so the wording around it may change.
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"frame of the wrong size",
         [](const TempDir& d) { d.write("art/misc/03-frame.svg", testtree::svg(17, 17)); },
         "misc/03-frame.svg: size is 17px x 17px, the frame is 16x17"},
        {"missing frame", [](const TempDir& d) { fs::remove(d.path / "art/numbers/09-frame.svg"); },
         "numbers: frame 9 is missing"},
        {"extra frame",
         [](const TempDir& d) { d.write("art/intro/01-more.svg", testtree::svg(400, 300)); },
         "01-more.svg is one frame too many"},
        {"misnumbered frame",
         [](const TempDir& d) {
             // Only the name changes, so it is the two-digit numbering that fails here and not the
             // drawing.
             fs::rename(d.path / "art/misc/08-frame.svg", d.path / "art/misc/8-frame.svg");
         },
         "8-frame.svg is not frame 8"},
        {"missing set", [](const TempDir& d) { fs::remove_all(d.path / "art/dansare"); },
         "dansare: missing"},
        {"missing clip", [](const TempDir& d) { fs::remove(d.path / "sound/421-test.txt"); },
         "421-<name>.txt: missing"},
        {"unknown clip", [](const TempDir& d) { d.write("sound/999-x.txt", "length 1\n"); },
         "999-x.txt: not <wave number>"},
        {"broken clip", [](const TempDir& d) { d.write("sound/418-test.txt", "length 1\nbang\n"); },
         "418-test.txt: line 2"},
        {"broken font", [](const TempDir& d) { d.write("font/glyphs.txt", "glyph A\n"); },
         "glyphs.txt: font line 1"},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so that damage does not pile up from one row to the next.
        TempDir dir;
        testtree::writeSourceTree(dir);
        c.spoil(dir);
        std::vector<std::string> summary;
        std::string error;
        EXPECT_FALSE(assetc::buildAssets(optionsFor(dir, dir.path / "out"), summary, &error))
            << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // Even the folder must not exist, so a build has to find these errors before it creates
        // any output.
        EXPECT_FALSE(fs::exists(dir.path / "out")) << c.what;
    }
}

TEST(RunParallel, ReportsTheLowestFailingJob) {
    std::string error;
    // Jobs 7, 17, 27, 37 and 47 of the 50 fail, spread over 8 threads. Whichever fails first in
    // time, job 7 must be the one reported, so the message is the same on every run.
    const bool ok = assetc::runParallel(
        50, 8,
        [](size_t i, std::string* why) {
            if (i % 10 == 7) {
                *why = "job " + std::to_string(i);
                return false;
            }
            return true;
        },
        &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "job 7");
}

}  // namespace
