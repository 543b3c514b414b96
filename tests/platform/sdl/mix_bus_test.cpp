// The effects' mix sample by sample: what "playing" means around a stop, the fades, the
// groups' levels, and the limiter's ceiling.
#include "platform/sdl/mix_bus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zorvik;
using platform::sdl::MixBus;
using platform::sdl::MixClip;

namespace {

// Mixes clips of constant value into plain float buffers, so a change in the output comes from the
// bus's own gains, fades and limiter. Voices are added, started and then advanced by calls to mix;
// no audio device or clock is involved. Each mix continues where the last one ended, so tests run
// some frames first to let ramps and glides settle before they measure.
constexpr int kRate = 44100;

std::shared_ptr<const MixClip> constant(float value, size_t frames) {
    auto c = std::make_shared<MixClip>();
    c->samples.assign(frames, value);
    return c;
}

// Mixes the next frames and returns them interleaved. The factor of two fits a stereo bus only:
// the left sample of frame i is at 2 * i and the right one follows it.
std::vector<float> run(MixBus& bus, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    bus.mix(out.data(), frames);
    return out;
}

TEST(MixBus, AStoppedPlayIsNotPlayingAndFadesOutBesideANewOne) {
    MixBus bus(kRate, 2);
    const uint32_t v = bus.addVoice(constant(1.0f, kRate));
    ASSERT_NE(v, 0u);
    bus.stop(v);  // not playing: nothing to fade
    EXPECT_FALSE(bus.playing(v));
    ASSERT_TRUE(bus.play(v, true));
    // Gets the starting ramp out of the way, so that the fade below begins at full level.
    run(bus, 512);
    bus.stop(v);
    EXPECT_FALSE(bus.playing(v)) << "a stop is final at once for the caller";
    std::vector<float> out = run(bus, 512);
    const int fade = int(MixBus::kFadeOutMs * kRate / 1000);
    EXPECT_NEAR(out[0], MixBus::kHeadroom, 0.01f);                              // starts from full
    EXPECT_EQ(out[size_t(fade) * 2 + 2], 0.0f);                                 // silent after it
    for (int i = 1; i < fade; ++i) EXPECT_LE(out[2 * i], out[2 * i - 2]) << i;  // no step up
    // Stopped and played again at once: the new play starts with its ramp while the old
    // one fades, and the caller sees it playing.
    bus.play(v, true);
    run(bus, 64);
    bus.stop(v);
    bus.play(v, true);
    EXPECT_TRUE(bus.playing(v));
    out = run(bus, 1024);
    // Index 2046 is the left sample of frame 1023, the last of the block, when only the new play
    // is left.
    EXPECT_NEAR(out[2046], MixBus::kHeadroom, 0.01f);
    float worstStep = 0;
    for (size_t i = 2; i < out.size(); i += 2)
        worstStep = std::max(worstStep, std::fabs(out[i] - out[i - 2]));
    // The clip is constant, so a hard cut or a restart without a ramp would show here as one large
    // step between neighbouring frames.
    EXPECT_LT(worstStep, 0.01f);
}

TEST(MixBus, OneShotsEndSoftlyAndDuplicatesShareTheClip) {
    MixBus bus(kRate, 2);
    const uint32_t v = bus.addVoice(constant(0.8f, 1000));
    const uint32_t d = bus.duplicate(v);
    ASSERT_NE(d, 0u);
    bus.play(v, false);
    bus.play(d, false);
    std::vector<float> out = run(bus, 1200);
    // Index 1000 is the left sample of frame 500, halfway through the clip, where the voices add
    // up to 0.8 + 0.8 = 1.6.
    EXPECT_NEAR(out[1000], 1.6f * MixBus::kHeadroom, 0.01f);  // both at once
    EXPECT_LT(out[2 * 999], 0.01f) << "the last frame is faded";
    EXPECT_EQ(out[2 * 1000], 0.0f);
    EXPECT_FALSE(bus.playing(v));
    bus.remove(v);
    EXPECT_TRUE(bus.play(d, false)) << "the duplicate keeps the samples";
    EXPECT_FALSE(bus.play(v, false));
}

TEST(MixBus, GroupLevelsAndPanScaleWhatSounds) {
    MixBus bus(kRate, 2);
    const uint32_t fx = bus.addVoice(constant(0.5f, kRate));
    const uint32_t music = bus.addVoice(constant(0.5f, kRate));
    bus.setGroup(music, 1);
    bus.play(fx, true);
    bus.play(music, true);
    run(bus, 4096);
    bus.setGroupVolume(1, platform::kVolumeMin);  // the music off; it glides down
    // 8192 frames are about 186 ms at this rate, time for the glide to finish before the level is
    // measured.
    run(bus, 8192);
    std::vector<float> out = run(bus, 16);
    EXPECT_NEAR(out[0], 0.5f * MixBus::kHeadroom, 0.001f);
    bus.setPan(fx, platform::kPanRight);
    run(bus, 8192);
    out = run(bus, 16);
    EXPECT_NEAR(out[0], 0.0f, 0.001f);
    // Panning right silences the left side but does not raise the right above its former level.
    EXPECT_NEAR(out[1], 0.5f * MixBus::kHeadroom, 0.001f);
}

TEST(MixBus, TheSumOfManyFullScaleClipsStaysUnderTheCeiling) {
    MixBus bus(kRate, 1);
    std::vector<uint32_t> voices;
    for (int i = 0; i < 12; ++i)
        voices.push_back(bus.addVoice(constant(i % 2 ? 1.0f : 0.9f, kRate)));
    for (uint32_t v : voices) bus.play(v, false);
    // The bus has one channel here, so 8192 frames need 8192 floats, and the run helper would not
    // fit.
    std::vector<float> out(8192);
    bus.mix(out.data(), 8192);
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, MixBus::kCeiling + 1e-6f);
    // The clips add up to 6 * 1.0 + 6 * 0.9 = 11.4 before any scaling. The peak must also come
    // close to the ceiling, so a limiter that turns the mix down too far fails as well.
    EXPECT_GT(peak, MixBus::kCeiling - 0.01f);
}

TEST(MixBus, ConversionRefusesWhatItCannotReadAndKeepsTheLength) {
    platform::PcmFormat f{1, 1, 11025, 11025, 1, 8};
    std::vector<uint8_t> samples(11025, 128);
    auto c = platform::sdl::convertClip(f, samples.data(), uint32_t(samples.size()), kRate);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->frames(), 44100u);  // exactly four times: a loop keeps its length
    f.bitsPerSample = 24;
    EXPECT_FALSE(platform::sdl::convertClip(f, samples.data(), 100, kRate));
    f.bitsPerSample = 16;
    // One 16-bit sample takes two bytes, so a single byte holds no frame.
    EXPECT_FALSE(platform::sdl::convertClip(f, samples.data(), 1, kRate)) << "no whole frame";
    f.channels = 3;
    EXPECT_FALSE(platform::sdl::convertClip(f, samples.data(), 100, kRate));
}

}  // namespace
