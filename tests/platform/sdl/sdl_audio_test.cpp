// The SDL backend on SDL's dummy output: buffers, duplicates, status and the simple
// player, with real mixing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/audio.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_services.h"

using namespace zorvik;

namespace {

// Plays short clips through the SDL backend on the dummy driver, so the mixing is real but no
// sound hardware is needed. Each test gets a fresh Audio with its device already open, or is
// skipped when SDL cannot provide one. Buffers are handles, with zero meaning refusal, and tests
// follow them through create or duplicate, play, status and release. Playback runs in real time,
// so some tests sleep or poll for the outcome.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when it opens audio, so it has to be set before createAudio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio.reset(platform::sdl::createAudio());
        if (!audio) GTEST_SKIP() << "SDL cannot open even its dummy audio output";
        ASSERT_TRUE(audio->openDevice());
    }
    std::unique_ptr<platform::Audio> audio;

    platform::PcmFormat mono8{1, 1, 11025, 11025, 1, 8};
    std::vector<uint8_t> samples = std::vector<uint8_t>(2205, 200);  // 0.2 s
};

// Polls the status every 5 ms and returns as soon as the buffer is quiet, or false once the limit
// is used up. It adds up the sleeps it asked for and reads no clock, so the real wait can be
// longer than ms.
bool waitUntilQuiet(platform::Audio& a, platform::AudioBuffer b, uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
        if (!(a.status(b) & platform::kBufferPlaying)) return true;
        SDL_Delay(5);
    }
    return false;
}

TEST_F(SdlAudioTest, BuffersPlayStopAndShareTheirSamples) {
    platform::AudioBuffer master =
        audio->createBuffer(mono8, samples.data(), uint32_t(samples.size()));
    ASSERT_NE(master, 0u);
    platform::AudioBuffer dup = audio->duplicateBuffer(master);
    ASSERT_NE(dup, 0u);
    EXPECT_NE(dup, master);

    EXPECT_TRUE(audio->setVolume(dup, -1000));
    EXPECT_TRUE(audio->setPan(dup, 3000));
    EXPECT_TRUE(audio->play(dup, false));
    EXPECT_TRUE(audio->status(dup) & platform::kBufferPlaying);
    EXPECT_FALSE(audio->status(master) & platform::kBufferPlaying);  // each has its own channel
    EXPECT_TRUE(audio->play(dup, false));                            // still playing: goes on
    EXPECT_TRUE(audio->status(dup) & platform::kBufferPlaying);
    EXPECT_TRUE(waitUntilQuiet(*audio, dup, 30000)) << "a 0.2 s clip should end";

    EXPECT_TRUE(audio->play(master, true));
    // Longer than the 0.2 s clip, so a play that did not loop would have ended by now.
    SDL_Delay(300);
    EXPECT_TRUE(audio->status(master) & platform::kBufferPlaying) << "a loop goes on";
    audio->stop(master);
    EXPECT_FALSE(audio->status(master) & platform::kBufferPlaying);

    // Releasing the master keeps the samples for the duplicate that shares them.
    audio->releaseBuffer(master);
    // A released handle reads as status 0 and refuses to play.
    EXPECT_EQ(audio->status(master), 0u);
    EXPECT_FALSE(audio->play(master, false));
    EXPECT_TRUE(audio->play(dup, false));
    audio->releaseBuffer(dup);
}

TEST_F(SdlAudioTest, RefusesWhatItCannotPlay) {
    platform::PcmFormat f = mono8;
    f.bitsPerSample = 24;
    EXPECT_EQ(audio->createBuffer(f, samples.data(), uint32_t(samples.size())), 0u);
    // Starts again from the good format, so that each refusal has a single cause.
    f = mono8;
    f.formatTag = 3;
    EXPECT_EQ(audio->createBuffer(f, samples.data(), uint32_t(samples.size())), 0u);
    EXPECT_EQ(audio->createBuffer(mono8, samples.data(), 0), 0u);
    EXPECT_EQ(audio->duplicateBuffer(12345), 0u);
    EXPECT_EQ(audio->status(0), 0u);
}

TEST_F(SdlAudioTest, ManyEffectsGetThreeChannelsEach) {
    std::vector<platform::AudioBuffer> all;
    for (int i = 0; i < 20 * 3; ++i) {  // more than the channels opened at first
        // Buffers come in threes, a master and two duplicates of it. i - i % 3 is the master's
        // index: for i = 7 and i = 8 it is 6.
        platform::AudioBuffer b = (i % 3 == 0) ? audio->createBuffer(mono8, samples.data(), 100)
                                               : audio->duplicateBuffer(all[size_t(i - i % 3)]);
        ASSERT_NE(b, 0u) << i;
        all.push_back(b);
    }
    // 100 samples at 11025 Hz last about 9 ms, so the buffers are looped; one-shots could end
    // before their status is read.
    for (platform::AudioBuffer b : all) EXPECT_TRUE(audio->play(b, true));
    for (platform::AudioBuffer b : all) EXPECT_TRUE(audio->status(b) & platform::kBufferPlaying);
    for (platform::AudioBuffer b : all) audio->releaseBuffer(b);
}

TEST_F(SdlAudioTest, OpeningAgainNeverHandsOutAChannelTwice) {
    // SetUp has already opened the device, so this is the second opening.
    ASSERT_TRUE(audio->openDevice());
    std::vector<platform::AudioBuffer> all;
    for (int i = 0; i < 45; ++i) {
        platform::AudioBuffer b = audio->createBuffer(mono8, samples.data(), 100);
        ASSERT_NE(b, 0u) << i;
        all.push_back(b);
    }
    for (platform::AudioBuffer b : all) EXPECT_TRUE(audio->play(b, true));
    // Stopping one buffer must leave the other 44 playing; two handles on the same channel would
    // fall silent together.
    audio->stop(all[0]);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(audio->status(all[i]) & platform::kBufferPlaying) << i;
    for (platform::AudioBuffer b : all) audio->releaseBuffer(b);
}

TEST_F(SdlAudioTest, SimplePlayerCutsThePreviousClip) {
    if (!platform::findResource("WAVE", 421).found || !platform::findResource("WAVE", 418).found)
        GTEST_SKIP() << "the game's clips are not built";
    EXPECT_TRUE(audio->simplePlay(421, true));
    // Starts while the looping clip is still on; only the return values are checked, not what is
    // heard.
    EXPECT_TRUE(audio->simplePlay(418, false));
    audio->simpleStop();
    EXPECT_FALSE(audio->simplePlay(999999, false));  // no such resource: nothing, no crash
}

}  // namespace
