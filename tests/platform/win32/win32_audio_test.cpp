// Sound on DirectSound through the Windows backend: static buffers, duplicates that play
// beside their source, looping, stop, release, and the formats it refuses.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/win32/win32_services.h"
#include "platform/win32/win32_window.h"

using namespace zorvik;
using namespace zorvik::platform;
using namespace zorvik::platform::win32;

namespace {

// Builds short sounds from generated samples, plays them through the audio object on a real window
// and checks what each call answers. SetUp runs before each test and keeps a fixed order: window,
// audio object, device, then format and samples. A machine without an output device skips the test
// instead of failing it. Buffers are known by handles, with 0 standing for a refused one. The
// window is declared before the audio object built on it, so it is destroyed after it.
struct AudioFixture : ::testing::Test {
    void SetUp() override {
        WindowOptions o;
        o.title = "audio";
        o.clientWidth = 100;
        o.clientHeight = 100;
        ASSERT_TRUE(window.create(o));
        audio.reset(createAudio(window));
        ASSERT_NE(audio, nullptr);
        if (!audio->openDevice()) GTEST_SKIP() << "no DirectSound output on this machine";
        format.formatTag = 1;
        format.channels = 1;
        format.samplesPerSecond = 22050;
        format.bitsPerSample = 16;
        // One channel of 2 bytes makes a 2-byte frame, and 22050 frames of 2 bytes make the 44100
        // bytes a second below.
        format.blockAlign = 2;
        format.averageBytesPerSecond = 44100;
        samples.assign(22050 / 5 * 2, 0);  // 0.2 s of 16-bit mono
        // Writes just the high byte of each little-endian sample, giving +8192 for 25 samples and
        // -8192 for the next 25: a square wave of 22050 / 50 = 441 Hz.
        for (size_t i = 0; i < samples.size(); i += 2)
            samples[i + 1] = (i / 2) % 50 < 25 ? 0x20 : 0xE0;
    }
    Win32Window window;
    std::unique_ptr<Audio> audio;
    PcmFormat format;
    std::vector<uint8_t> samples;
};

TEST_F(AudioFixture, DuplicatesPlayBesideTheirSourceAndStopOnTheirOwn) {
    EXPECT_TRUE(audio->buffersAvailable());
    AudioBuffer master = audio->createBuffer(format, samples.data(), uint32_t(samples.size()));
    ASSERT_NE(master, 0u);
    AudioBuffer a = audio->duplicateBuffer(master);
    AudioBuffer b = audio->duplicateBuffer(master);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio->setVolume(a, -600));
    EXPECT_TRUE(audio->setPan(a, kPanLeft));
    EXPECT_TRUE(audio->setVolume(b, 5));  // above full: taken as full
    // Lies past DirectSound's right end of 10000, yet the call must succeed.
    EXPECT_TRUE(audio->setPan(b, 20000));

    ASSERT_TRUE(audio->play(a, false));
    ASSERT_TRUE(audio->play(b, false));
    EXPECT_TRUE(audio->status(a) & kBufferPlaying);
    EXPECT_TRUE(audio->status(b) & kBufferPlaying);
    EXPECT_FALSE(audio->status(master) & kBufferPlaying);
    EXPECT_TRUE(audio->play(a, false)) << "a playing buffer goes on";

    audio->stop(a);
    EXPECT_FALSE(audio->status(a) & kBufferPlaying);
    EXPECT_TRUE(audio->status(b) & kBufferPlaying) << "stopping one leaves the other";

    // A clip of 0.2 s ends (waited for: a busy machine mixes late); a looping one goes on.
    ASSERT_TRUE(audio->play(master, true));
    // Waits at most 3000 × 10 ms = 30 s and leaves as soon as b has ended.
    for (int i = 0; i < 3000 && (audio->status(b) & kBufferPlaying); ++i) Sleep(10);
    // Longer than the 0.2 s clip, so a master that did not loop would have ended by now.
    Sleep(300);
    EXPECT_FALSE(audio->status(b) & kBufferPlaying);
    EXPECT_TRUE(audio->status(master) & kBufferPlaying);
    audio->stop(master);

    // Releasing the source leaves its duplicates whole: they share the samples.
    audio->releaseBuffer(master);
    // A released handle reports no status bits and cannot be played.
    EXPECT_EQ(audio->status(master), 0u);
    EXPECT_FALSE(audio->play(master, false));
    EXPECT_TRUE(audio->play(a, false));
    EXPECT_TRUE(audio->status(a) & kBufferPlaying);
    EXPECT_TRUE(audio->restore(a));
    audio->releaseBuffer(a);
    audio->releaseBuffer(b);
    audio->releaseBuffer(b);  // twice is harmless
    EXPECT_EQ(audio->duplicateBuffer(12345), 0u);
}

TEST_F(AudioFixture, RefusesWhatIsNotIntegerPcmOfOneOrTwoChannels) {
    // One format and data size to refuse; the fields not listed keep the fixture's values.
    struct Case {
        uint16_t tag, channels, bits;
        uint32_t rate, size;
    };
    // In the stereo row a frame is 2 × 2 = 4 bytes, so 3 bytes hold none, although blockAlign
    // still says 2.
    const Case refused[] = {
        {3, 1, 16, 22050, 400},  // floating point
        {1, 0, 16, 22050, 400}, {1, 3, 16, 22050, 400}, {1, 1, 24, 22050, 400},
        {1, 1, 16, 0, 400},     {1, 1, 16, 22050, 0},   {1, 2, 16, 22050, 3},  // less than a frame
    };
    for (const Case& c : refused) {
        PcmFormat f = format;
        f.formatTag = c.tag;
        f.channels = c.channels;
        f.bitsPerSample = c.bits;
        f.samplesPerSecond = c.rate;
        EXPECT_EQ(audio->createBuffer(f, samples.data(), c.size), 0u)
            << c.tag << "/" << c.channels << "/" << c.bits << "/" << c.rate << "/" << c.size;
    }
    EXPECT_EQ(audio->createBuffer(format, nullptr, 100), 0u);
    // 8-bit stereo with a ragged end: the whole frames play.
    PcmFormat f = format;
    f.channels = 2;
    f.bitsPerSample = 8;
    // Two channels of one byte make 2-byte frames: 1001 bytes are 500 frames and one byte over.
    AudioBuffer b = audio->createBuffer(f, samples.data(), 1001);
    EXPECT_NE(b, 0u);
    audio->releaseBuffer(b);
}

TEST_F(AudioFixture, TheSimplePlayerAnswersForAMissingClip) {
    EXPECT_FALSE(audio->simplePlay(999999, false));
    // Stopping must also be possible when nothing was started.
    audio->simpleStop();
}

}  // namespace
