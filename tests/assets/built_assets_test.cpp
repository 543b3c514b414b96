// Every built asset as the game reads it: the stored archive and its entries, each set
// through its own palette with its alpha companion, the font strip and the twelve clips.
#include <gtest/gtest.h>

#include <map>

#include <cmath>
#include <complex>
#include <fstream>
#include <set>

#include "asset_table.h"
#include "base/asset_catalog.h"
#include "data/data_file.h"
#include "graphics/animation_set.h"
#include "graphics/image.h"
#include "graphics/palette.h"
#include "rle.h"
#include "sound/wave.h"
#include "stored_zip.h"

using namespace zorvik;

namespace {

// Checks the asset compiler's output as the game will meet it: entries come back through the
// game's own loaders and are compared with the tables and reader of the tools. The fixture mounts
// zorvik.zip around each of its tests, so palettes and sets are found by entry name. The font,
// clips and icon are loose files beside the archive. A palette is selected before a set is loaded,
// and the pixels are then compared with that palette's entries.
const std::string kDir = ZORVIK_BUILT_ASSETS;

// A file that cannot be opened gives an empty vector, not an error, so callers must check the size
// or the parse result before they index into it.
std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed mount is fatal in SetUp, so the test body is skipped and does not report every entry as
// missing. TearDown still runs and leaves no archive mounted for tests that read loose files.
class BuiltAssets : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mountArchive((kDir + "/zorvik.zip").c_str())); }
    void TearDown() override { unmountArchive(); }
    // The archive entry's bytes, decoded by the tools' reader, to see indices.
    std::vector<assetc::IndexedFrame> indices(const std::string& name) {
        DataFile f;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. Failure gives an empty list instead.
        EXPECT_TRUE(f.load(name.c_str())) << name;
        auto frames = assetc::decodeFile(f.data, f.size);
        EXPECT_TRUE(frames) << name;
        return frames ? *frames : std::vector<assetc::IndexedFrame>{};
    }
};

TEST_F(BuiltAssets, ArchiveHoldsStoredEntriesOnlyUnderLowerCaseNames) {
    const std::vector<uint8_t> zip = bytesOf(kDir + "/zorvik.zip");
    // The limit is 2 MiB, 2097152 bytes.
    EXPECT_LT(zip.size(), 2u * 1024 * 1024);
    const auto headers = assetc::scanLocalHeaders(zip);
    ASSERT_TRUE(headers);
    std::set<std::string> names;
    for (const auto& h : *headers) {
        // Method 0 is "stored" in the zip format, so both sizes must agree and the entry can be
        // copied out without a decompressor.
        EXPECT_EQ(h.method, 0) << h.name;
        EXPECT_EQ(h.compressedSize, h.size) << h.name;
        // Bit 3 would mean that the sizes follow the data and are not in the local header. A scan
        // that walks local headers needs them up front to find the next entry.
        EXPECT_EQ(h.flags & 0x0008, 0) << h.name;
        EXPECT_EQ(h.name.find('/'), std::string::npos);
        // The cast matters: isupper is undefined for a negative char, which a byte above 127 is
        // where char is signed.
        for (char c : h.name) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << h.name;
        names.insert(h.name);
        DataFile f;
        // Loading every listed name through the game's reader shows that its scan gets past each
        // entry to the last one and agrees on the sizes.
        EXPECT_TRUE(f.load(h.name.c_str())) << h.name;
        EXPECT_EQ(f.size, h.size) << h.name;
    }
    // The set drops duplicates, so this counts distinct names. Two entries with the same name
    // would leave it one short.
    EXPECT_EQ(names.size(), 19u);
    EXPECT_TRUE(names.count(assetc::kGamePalette));
    for (const std::string& batch : assetc::paletteBatches())
        EXPECT_TRUE(names.count(batch)) << batch;
    DataFile f;
    EXPECT_FALSE(f.load("Intro.ani"));
}

TEST_F(BuiltAssets, PalettesLoadWithOpaqueEntries) {
    std::vector<std::string> all = assetc::paletteBatches();
    all.push_back(assetc::kGamePalette);
    for (const std::string& name : all) {
        Palette p;
        p.fillRamp(0, 256, 1, 2, 3, 1, 2, 3);  // anything a load must overwrite
        p.load(name.c_str());
        // Counting distinct entries catches a palette that loads but holds one flat colour or just
        // a few.
        std::set<uint32_t> distinct(std::begin(p.entries), std::end(p.entries));
        EXPECT_GT(distinct.size(), 4u) << name;
        // The top byte is the alpha: 0xFF102030 >> 24 gives 0xFF.
        for (uint32_t e : p.entries) EXPECT_EQ(e >> 24, 0xFFu) << name;
    }
    // The font is loaded through the play scene's palette: entry 0 is its ink, near white.
    Palette game;
    game.load(assetc::kGamePalette);
    // The three shifts pick out the colour bytes in turn. Each must reach 230 of 255, so a strong
    // tint fails as well as a dark ink.
    for (int shift : {16, 8, 0}) EXPECT_GE((game.entries[0] >> shift) & 0xFF, 230u);
}

// The game pads each set to the count it expects; the compiler must build exactly that many.
TEST(AssetCatalogue, FrameTableHasTheGamesFrameCounts) {
    namespace frames = assets::frames;
    const std::map<std::string, int32_t> expected = {
        {"background.ani", frames::kBackground},
        {"numbers.ani", frames::kNumbers},
        {"intro.ani", frames::kIntro},
        {"bartender.ani", frames::kBartender},
        {"barsnubbar.ani", frames::kGuests},
        {"dansare.ani", frames::kDancers},
        {"misc.ani", frames::kMisc},
    };
    // The equal sizes and the lookup below work together: a set added to the compiler's table
    // without a count here fails one or the other.
    ASSERT_EQ(assetc::animationSets().size(), expected.size());
    for (const assetc::SetEntry& set : assetc::animationSets()) {
        // Fatal, because at() on the next line throws for a name that is not in the map.
        ASSERT_TRUE(expected.count(set.file)) << set.file;
        EXPECT_EQ(int32_t(set.frames.size()), expected.at(set.file)) << set.file;
    }
}

// Reads each set twice, once through the game as finished pixels and once through the tools as
// palette indices, and checks that one follows from the other pixel by pixel.
TEST_F(BuiltAssets, EverySetMatchesItsFrameTableThroughItsOwnPalette) {
    for (const assetc::SetEntry& wanted : assetc::animationSets()) {
        SCOPED_TRACE(wanted.file);
        Palette palette;
        palette.load(wanted.batch);
        // Must come before the load, so that the indices are turned into this set's colours and
        // not those of the set handled before it.
        palette.select();
        AnimationSet set;
        ASSERT_TRUE(set.load(wanted.file));
        ASSERT_EQ(set.frameCount(), int(wanted.frames.size()));
        const auto colour = indices(wanted.file);
        std::vector<assetc::IndexedFrame> alpha;
        // Sets without a companion keep an empty list, which the size check after this block
        // compares with an alphaFrames of 0.
        if (wanted.alphaFrames > 0) {
            std::string name = wanted.file;
            // Replaces the four characters of the extension: "misc.ani" becomes "misc_a.ani".
            name.replace(name.find(".ani"), 4, "_a.ani");
            alpha = indices(name);
        }
        EXPECT_EQ(int(alpha.size()), wanted.alphaFrames);
        for (size_t f = 0; f < wanted.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const Image* frame = set.frameAt(uint16_t(f));
            ASSERT_EQ(frame->width, wanted.frames[f].width);
            ASSERT_EQ(frame->height, wanted.frames[f].height);
            ASSERT_EQ(colour[f].pixels.size(), frame->pixels.size());
            // Faults are counted and checked once per frame, since an EXPECT on each pixel could
            // flood the output with thousands of lines.
            size_t mismatches = 0, transparentButVisible = 0;
            for (size_t i = 0; i < frame->pixels.size(); ++i) {
                const uint8_t k = colour[f].pixels[i];
                const uint32_t px = frame->pixels[i];
                // Only the low 24 bits are compared here, as the alpha has its own checks below.
                // The colour under a transparent index is not checked.
                if (k != assetc::kTransparentIndex &&
                    (px & 0xFFFFFF) != (palette.entries[k] & 0xFFFFFF))
                    ++mismatches;
                // The companion covers the set's first frames, so frame f pairs with alpha frame f
                // and later frames take the other branch.
                if (f < alpha.size()) {
                    // Clear exactly where the index is 253, and the alpha is the companion's.
                    if ((k == assetc::kTransparentIndex) != (alpha[f].pixels[i] == 0))
                        ++transparentButVisible;
                    if ((px >> 24) != alpha[f].pixels[i]) ++mismatches;
                } else {
                    // Without a companion nothing can be clear: the transparent index must not
                    // occur and every pixel must be fully opaque.
                    if (k == assetc::kTransparentIndex || (px >> 24) != 0xFF)
                        ++transparentButVisible;
                }
            }
            EXPECT_EQ(mismatches, 0u);
            EXPECT_EQ(transparentButVisible, 0u);
            // A frame beyond the companion must also not be flagged as having alpha.
            if (int(f) >= wanted.alphaFrames) {
                EXPECT_FALSE(frame->hasAlpha);
            }
        }
    }
}

TEST(BuiltFont, IsOneStripOfGlyphInkAndClearPixels) {
    // Drops any archive still mounted, as this test does not use the fixture. The order below
    // matters too: the palette is an archive entry, but the font is a disk file and a mounted
    // archive hides those, so the unmount comes between the two loads.
    unmountArchive();
    ASSERT_TRUE(mountArchive((kDir + "/zorvik.zip").c_str()));
    Palette game;
    game.load(assetc::kGamePalette);
    unmountArchive();
    game.select();
    AnimationSet font;
    ASSERT_TRUE(font.load((kDir + "/font.ani").c_str()));
    ASSERT_EQ(font.frameCount(), 1);
    const Image* strip = font.frameAt(0);
    ASSERT_EQ(strip->width, 752);
    ASSERT_EQ(strip->height, 14);
    size_t ink = 0;
    for (uint32_t px : strip->pixels) {
        // A pixel is either all zero or the ink at full alpha. Half-transparent edge pixels fail.
        EXPECT_TRUE(px == 0 || px == (0xFF000000u | game.entries[0])) << std::hex << px;
        ink += px != 0;
    }
    // At least 941 of the strip's 752 x 14 = 10528 pixels must be ink, so a blank or nearly blank
    // strip fails.
    EXPECT_GT(ink, 94u * 10u);
}

// What one clip must satisfy: its file number, the allowed length in seconds, and whether it is
// held to the quieter loudness rule for buzzes.
struct ClipRole {
    int number;
    double minSeconds, maxSeconds;
    bool buzz;
};
const ClipRole kRoles[] = {
    {422, 1, 3, false},  {423, 1, 3, false},     {424, 1, 3, false},     {427, 1, 3, false},
    {426, 1, 3, false},  {416, 0.15, 0.5, true}, {415, 0.15, 0.5, true}, {417, 0.15, 0.5, true},
    {421, 4, 20, false}, {418, 0.2, 0.5, false}, {428, 0.5, 1, false},   {414, 0.5, 0.8, false},
};

// Share of the energy above 5 kHz, from 512-sample Hann-windowed DFTs.
double highShare(const std::vector<double>& s) {
    constexpr size_t n = 512;
    // Bins are 11025 / 512 = 21.53 Hz apart, so this is 232.2 cut to 232, which lies at about 4996
    // Hz.
    const size_t firstHigh = size_t(5000.0 / 11025.0 * n);
    // The tiny start value makes silence, or a clip shorter than one block, give 0 and not 0 / 0.
    double high = 0, total = 1e-30;
    // Blocks do not overlap, and a tail shorter than 512 samples is left out.
    for (size_t start = 0; start + n <= s.size(); start += n) {
        // Bin 0, the constant offset, is skipped. Bin 256 is half the sample rate, and the bins
        // above it would only mirror these for real input.
        for (size_t k = 1; k <= n / 2; ++k) {
            std::complex<double> acc = 0;
            for (size_t i = 0; i < n; ++i) {
                // Fades each block in and out. Hard block edges would leak low tones into the high
                // bins and raise the share.
                const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
                acc += s[start + i] * w * std::polar(1.0, -2 * M_PI * double(k * i) / double(n));
            }
            const double e = std::norm(acc);
            total += e;
            if (k >= firstHigh) high += e;
        }
    }
    return high / total;
}

TEST(BuiltClips, PassTheWaveParseAndFitTheirRoles) {
    double loopSeconds = 0, longestOther = 0;
    for (const ClipRole& role : kRoles) {
        SCOPED_TRACE("clip " + std::to_string(role.number));
        const std::vector<uint8_t> bytes =
            bytesOf(kDir + "/wave/" + std::to_string(role.number) + ".wav");
        WaveClip clip;
        ASSERT_TRUE(parseWave(bytes, clip));
        // Format tag 1 is plain PCM.
        EXPECT_EQ(clip.format.formatTag, 1);
        EXPECT_EQ(clip.format.channels, 1);
        EXPECT_EQ(clip.format.samplesPerSecond, 11025u);
        EXPECT_EQ(clip.format.bitsPerSample, 16);
        EXPECT_EQ(clip.format.blockAlign, 2);
        // Whole 16-bit samples only; the conversion below reads bytes in pairs.
        ASSERT_EQ(clip.samples.size() % 2, 0u);
        std::vector<double> s(clip.samples.size() / 2);
        // Joins the low byte and the high byte, then scales to -1 up to just under 1: the bytes 00
        // 80 give 0x8000, which is -32768 and so -1.0.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int16_t(clip.samples[2 * i] | clip.samples[2 * i + 1] << 8) / 32768.0;
        const double seconds = double(s.size()) / 11025.0;
        EXPECT_GE(seconds, role.minSeconds);
        EXPECT_LE(seconds, role.maxSeconds);
        // Clip 421 is the loop. It is kept apart so that it can be compared with the longest
        // one-shot after all the clips are read.
        if (role.number == 421)
            loopSeconds = seconds;
        else
            longestOther = std::max(longestOther, seconds);

        double peak = 0, mean = 0, loudest = 0, window = 0;
        // 3307 samples at 11025 Hz are 0.3 s. A shorter clip is measured over its whole length.
        const size_t w = std::min<size_t>(s.size(), 3307);  // 0.3 s
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::fabs(s[i]));
            mean += s[i];
            // Running sum of squares over the last w samples: the new one is added and the one
            // that left is taken off. At i = 3307 with a full window, sample 0 drops out. The sum
            // counts only once w samples are in it.
            window += s[i] * s[i];
            if (i >= w) window -= s[i - w] * s[i - w];
            if (i + 1 >= w) loudest = std::max(loudest, window / double(w));
        }
        mean /= double(s.size());
        // At most -1 dB below full scale, an amplitude of about 0.89.
        EXPECT_LE(20 * std::log10(peak), -1.0);
        EXPECT_LT(std::fabs(mean), 0.003);
        // The factor is 10 and not 20 because this is already a mean of squares. The target of -14
        // dB is an RMS of about 0.2.
        const double loudness = 10 * std::log10(loudest);
        if (role.buzz) {
            EXPECT_LT(loudness, -17.0);
        } else {
            EXPECT_NEAR(loudness, -14.0, 2.0);
        }
        if (role.number != 421) {
            // One-shots start and end in silence: no click.
            EXPECT_LT(std::fabs(s.front()), 0.01);
            EXPECT_LT(std::fabs(s.back()), 0.01);
        }
        EXPECT_LT(highShare(s), 0.01);
    }
    EXPECT_GT(loopSeconds, longestOther);
    // Four bars at a whole number of samples per beat: 125 BPM, 5292 samples a beat.
    const std::vector<uint8_t> loop = bytesOf(kDir + "/wave/421.wav");
    WaveClip clip;
    ASSERT_TRUE(parseWave(loop, clip));
    // Dividing by 2 turns bytes into samples. 11025 * 60 / 125 is 5292 exactly, so four beats are
    // 21168 samples or 1.92 s, and a loop with a remainder would slip against the beat on each
    // repeat.
    EXPECT_EQ(clip.samples.size() / 2 % (4 * 5292), 0u);
}

TEST(BuiltIcon, IsSixtyFourSquareRgba) {
    const std::vector<uint8_t> icon = bytesOf(kDir + "/icon341.rgba");
    // Eight header bytes and four per pixel, 16392 in all. Fatal, because the reads below rely on
    // this size.
    ASSERT_EQ(icon.size(), 8u + 64u * 64u * 4u);
    EXPECT_EQ(icon[0] | icon[1] << 8, 64);
    EXPECT_EQ(icon[4] | icon[5] << 8, 64);
    size_t opaque = 0;
    // Alpha is the fourth byte of each pixel, so the first one is at 8 + 3 = 11. More than 1024 of
    // the 4096 pixels must be fully opaque.
    for (size_t i = 8 + 3; i < icon.size(); i += 4) opaque += icon[i] == 255;
    EXPECT_GT(opaque, 64u * 64u / 4);
}

}  // namespace
