// The real mix of the game's own clips, recorded by SDL's disk driver: overlapping clips stay
// under full scale, a stopped loop fades into silence instead of jumping, and the 11025 Hz
// clips leave nothing worth hearing above their band once converted to the output's rate.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_services.h"
#include "support/mix_analysis.h"
#include "support/temp_dir.h"

using namespace zorvik;

namespace {

constexpr uint32_t kLoop = 421;
constexpr uint32_t kOneShots[] = {414, 415, 416, 417, 418, 422, 423, 424, 426, 427, 428};

class MixRecording : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::findResource("WAVE", kLoop).found)
            GTEST_SKIP() << "the game's clips are not built";
        file = dir.path("mix.raw");
        // The output is chosen when it opens; run on its own (as CTest runs each test), this
        // test opens it. In one run with the other suites it may be open on another driver.
        int openRate = 0, openChannels = 0;
        Uint16 openFormat = 0;
        if (Mix_QuerySpec(&openRate, &openFormat, &openChannels))
            GTEST_SKIP() << "the mixer is open already, on another driver";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        audio.reset(platform::sdl::createAudio());
        if (!audio) GTEST_SKIP() << "SDL cannot open its disk audio output";
        ASSERT_TRUE(audio->openDevice());
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        sampleFormat = format == AUDIO_F32SYS ? "f32" : "s16";
    }
    void TearDown() override {
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // One clip of the game as a buffer with its two duplicates.
    std::vector<platform::AudioBuffer> load(uint32_t resource) {
        platform::Resource r = platform::findResource("WAVE", resource);
        SDL_AudioSpec spec;
        Uint8* pcm = nullptr;
        Uint32 bytes = 0;
        SDL_RWops* rw = SDL_RWFromConstMem(r.bytes.data(), int(r.bytes.size()));
        if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &bytes)) return {};
        platform::PcmFormat f{
            1, spec.channels, uint32_t(spec.freq), 0, 0, uint16_t(SDL_AUDIO_BITSIZE(spec.format))};
        platform::AudioBuffer b = audio->createBuffer(f, pcm, bytes);
        SDL_FreeWAV(pcm);
        if (!b) return {};
        return {b, audio->duplicateBuffer(b), audio->duplicateBuffer(b)};
    }

    // Lets the output play `seconds` of sound: counted in what the disk driver has written,
    // not in wall time, so that a slow or busy machine still hears every clip through.
    void playFor(double seconds) const {
        const size_t until = framesWritten() + size_t(seconds * rate);
        for (int waited = 0; framesWritten() < until && waited < 60000; waited += 10) SDL_Delay(10);
    }
    size_t framesWritten() const {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(file, ec);
        const size_t frame = size_t(channels) * (sampleFormat == "f32" ? 4 : 2);
        return ec || frame == 0 ? 0 : size_t(bytes) / frame;
    }

    // Closes the output, so that everything mixed is in the file, and reads it back.
    std::vector<std::vector<float>> recorded() {
        audio.reset();
        std::vector<std::vector<float>> out;
        for (int c = 0; c < std::min(channels, 2); ++c)
            out.push_back(mixcheck::readChannel(file, sampleFormat, channels, c));
        return out;
    }

    TempDir dir;
    std::string file;
    std::unique_ptr<platform::Audio> audio;
    int rate = 0, channels = 0;
    std::string sampleFormat;
};

TEST_F(MixRecording, EveryClipAtOnceNeverClipsAndAStoppedLoopFadesOut) {
    std::vector<platform::AudioBuffer> loop = load(kLoop);
    ASSERT_EQ(loop.size(), 3u);
    std::vector<std::vector<platform::AudioBuffer>> shots;
    for (uint32_t r : kOneShots) {
        shots.push_back(load(r));
        ASSERT_EQ(shots.back().size(), 3u) << r;
    }
    // Far more at once than a game ever plays: the loop, and every clip twice over.
    playFor(0.1);
    audio->play(loop[0], true);
    for (auto& s : shots) {
        audio->play(s[1], false);
        audio->play(s[2], false);
    }
    playFor(1.2);
    // Stopped while the beat sounds, as when the bartender walks away from the booth.
    audio->stop(loop[0]);
    EXPECT_FALSE(audio->status(loop[0]) & platform::kBufferPlaying);
    // A play right after the stop starts afresh while the stopped play fades out.
    audio->play(loop[0], true);
    EXPECT_TRUE(audio->status(loop[0]) & platform::kBufferPlaying);
    playFor(0.4);
    audio->stop(loop[0]);
    playFor(2.5);  // every one-shot has ended

    std::vector<std::vector<float>> all = recorded();
    for (size_t c = 0; c < all.size(); ++c) {
        const std::vector<float>& x = all[c];
        ASSERT_GT(x.size(), size_t(rate)) << "the disk driver recorded too little";
        const float peak = mixcheck::peakOf(x);
        const float jump = mixcheck::largestJumpAtSilence(x);
        std::printf(
            "channel %zu: %zu samples, peak %.4f (%.2f dBFS), at full scale %zu, "
            "largest jump at silence %.5f (%.0f of 32768), largest step %.4f\n",
            c, x.size(), peak, 20 * std::log10(peak), mixcheck::samplesAtFullScale(x), jump,
            jump * 32768, mixcheck::largestStep(x));
        EXPECT_GT(peak, 0.3f) << "the clips were not heard";
        EXPECT_LT(peak, 0.95f) << "the sum must stay under full scale";
        EXPECT_EQ(mixcheck::samplesAtFullScale(x), 0u);
        EXPECT_LT(jump, 0.003f) << "a stop or the end of a clip clicks";
    }
}

TEST_F(MixRecording, ConvertedClipsLeaveNoImagesAboveTheirBand) {
    std::vector<platform::AudioBuffer> loop = load(kLoop);
    ASSERT_EQ(loop.size(), 3u);
    audio->play(loop[0], true);
    playFor(1.4);
    audio->stop(loop[0]);
    playFor(0.1);
    std::vector<float> x = recorded()[0];
    // A stretch of steady beat well after the start, clear of the fade at the end.
    size_t first = 0;
    while (first < x.size() && x[first] == 0.0f) ++first;
    const size_t start = first + size_t(rate) / 4, length = 32768;
    ASSERT_GE(x.size(), start + length) << "the disk driver recorded too little";
    double energy = 0;
    for (size_t i = start; i < start + length; ++i) energy += double(x[i]) * x[i];
    ASSERT_GT(energy / length, 1e-4) << "the loop was not heard";
    const double above = mixcheck::energyAboveDb(x, start, length, rate, 5500);
    std::printf("output %d Hz: energy above 5.5 kHz %.1f dB of the whole\n", rate, above);
    EXPECT_LT(above, -80.0);
}

}  // namespace
