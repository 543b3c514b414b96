// The clip synthesiser: levels, DC, loops that close, and errors in descriptions.
#include "synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Renders short text descriptions with renderClip and checks the samples, the peak level and the
// error messages. The helper here returns the mean sample as a fraction of full scale, and needs
// at least one sample since it divides by their number. One-shot clips have to begin and end at
// zero, while loops have to run on from the last sample into the first. The seed is an input of
// its own: the same text and seed must repeat exactly, and another seed must change the noise.
double dcOf(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += v;
    return sum / double(s.size()) / 32768.0;
}

TEST(Synth, OneShotIsLevelledFadedAndFreeOfDc) {
    const std::string source =
        "tempo 60\nlength 0.5s\nlevel -12\nfade 0.01 0.05\n"
        "inst lead tone wave=saw voices=3 detune=20 lp=2000 a=0.005 d=0.1 s=0.6 r=0.05 gain=2\n"
        "inst k kick gain=3\n"
        "note lead 0 0.4 A3+C#4+E4\nnote k 0 0.2 -\n";
    assetc::RenderedClip clip;
    std::string error;
    ASSERT_TRUE(assetc::renderClip(source, 1, clip, &error)) << error;
    EXPECT_EQ(clip.samples.size(), 5513u);  // 0.5 s at 11025 Hz, rounded
    EXPECT_LE(clip.peakDb, assetc::kPeakCeilingDb);
    // The level of -12 in the description is not the peak: the peak has to lie above it and at or
    // below the ceiling.
    EXPECT_GT(clip.peakDb, -12.0);
    // 0.002 of full scale is about 65 sample steps.
    EXPECT_LT(std::fabs(dcOf(clip.samples)), 0.002);
    EXPECT_EQ(clip.samples.front(), 0);
    EXPECT_EQ(clip.samples.back(), 0);
    EXPECT_FALSE(clip.loops);
}

TEST(Synth, LoopClosesWithoutAStep) {
    // A held pad rings across the end; the loop must continue into its own start.
    const std::string source =
        "tempo 125\nlength 4\nloop\nreverb 0.5 0.3\n"
        "inst pad tone wave=saw lp=1200 a=0.01 d=0.2 s=0.7 r=0.3 gain=0.5\n"
        "note pad 0 4 A2+E3\n";
    assetc::RenderedClip clip;
    std::string error;
    ASSERT_TRUE(assetc::renderClip(source, 2, clip, &error)) << error;
    // A beat at tempo 125 lasts 60 / 125 = 0.48 s, or 5292 samples at 11025 Hz, and the length is
    // 4 beats.
    EXPECT_EQ(clip.samples.size(), 4u * 5292u);
    EXPECT_TRUE(clip.loops);
    // The step from the last sample back to the first is no bigger than the signal's
    // ordinary steps.
    int maxStep = 0;
    // Starts at 1 because each sample is compared with the one before it. The subtraction is done
    // in int, so even 32767 - (-32768) = 65535 does not wrap.
    for (size_t i = 1; i < clip.samples.size(); ++i)
        maxStep = std::max(maxStep, std::abs(clip.samples[i] - clip.samples[i - 1]));
    EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), maxStep);
    EXPECT_NE(clip.samples.front(), 0);  // no fade on a loop
}

TEST(Synth, SameDescriptionAndSeedGiveTheSameSamples) {
    const std::string source =
        "tempo 60\nlength 0.3s\ninst n noise decay=0.05\nseq n 0 0.05 2 | x x .\n";
    assetc::RenderedClip a, b, c;
    ASSERT_TRUE(assetc::renderClip(source, 7, a, nullptr));
    ASSERT_TRUE(assetc::renderClip(source, 7, b, nullptr));
    ASSERT_TRUE(assetc::renderClip(source, 8, c, nullptr));
    EXPECT_EQ(a.samples, b.samples);
    // The noise instrument is what makes the seed audible in this clip.
    EXPECT_NE(a.samples, c.samples);
}

TEST(Synth, DescriptionErrorsNameTheLine) {
    struct Case {
        const char* what;
        const char* source;
        const char* message;
    };
    // Lines are counted from 1. The last three faults belong to the description as a whole, so
    // their expected text names no line.
    const Case cases[] = {
        {"unknown statement", "tempo 60\nlength 1\nvolume 3\n", "line 3: unknown statement"},
        {"unknown kind", "length 1\ninst a piano\n", "line 2: unknown instrument kind"},
        {"unknown instrument", "length 1\nnote b 0 1 A4\n", "line 2: unknown instrument"},
        {"bad pitch", "length 1\ninst a tone\nnote a 0 1 H4\n", "line 3: bad pitch"},
        {"bad token", "length 1\ninst a tone\nseq a 0 1 1 | x Q9\n", "line 3: bad token"},
        {"bad tempo", "tempo 0\n", "line 1: tempo"},
        {"too long", "length 31s\n", "line 1: length"},
        {"no length", "inst a tone\nnote a 0 1 A4\n", "no length"},
        {"no notes", "length 1\n", "no notes"},
        {"silent", "length 1\ninst a tone gain=0\nnote a 0 1 A4\n", "silent"},
    };
    for (const Case& c : cases) {
        assetc::RenderedClip clip;
        std::string error;
        EXPECT_FALSE(assetc::renderClip(c.source, 1, clip, &error)) << c.what;
        // Looks for a part of the message, so wording around it may change, but the line number in
        // front of it may not.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Synth, SharpsAreNotComments) {
    // "F#4" is a note; "# ..." after a space is a comment.
    const std::string source = "length 1 # one beat\ninst a tone\nnote a 0 0.5 F#4 # sharp\n";
    assetc::RenderedClip clip;
    std::string error;
    EXPECT_TRUE(assetc::renderClip(source, 1, clip, &error)) << error;
}

}  // namespace
