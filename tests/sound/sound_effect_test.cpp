// SoundEffect and SoundDevice over the headless audio: which buffer each play starts, the
// looping master, the mute flag and the simple player.
#include <gtest/gtest.h>

#include "base/asset_catalog.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_services.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "sound/sound_effect.h"
#include "wave_builder.h"

using namespace zorvik;

using platform::headless::AudioEvent;
using platform::headless::HeadlessAudio;
using Kind = AudioEvent::Kind;

namespace {

// Each test runs on freshly installed headless services, but soundDevice is global and outlives
// the test, so both ends of the fixture reset it. Effects declared in a test body are destroyed
// before TearDown releases the device they were loaded on.
class SoundEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = platform::headless::installServices().audio;
        soundDevice.muted = false;
    }
    void TearDown() override {
        soundDevice.release();
        soundDevice.muted = false;
    }
    // Opens the device and loads `effect` from a small clip; the load's own events are dropped.
    void loadWithMixer(SoundEffect& effect, uint32_t name = 418) {
        // The device must be created before the load, because the load chooses between mixer
        // buffers and the simple player by whether the device is ready. A failed ASSERT_ leaves
        // this helper, not the calling test.
        soundDevice.create(nullptr);
        ASSERT_TRUE(soundDevice.ready);
        ASSERT_TRUE(effect.loadWave(name, clip));
        audio->clearEvents();
    }
    // Keeps both Play and SimplePlay, so it serves the mixer and the simple player alike; restores
    // and stops are left out.
    std::vector<AudioEvent> plays() const {
        std::vector<AudioEvent> out;
        for (const AudioEvent& e : audio->events)
            if (e.kind == Kind::Play || e.kind == Kind::SimplePlay) out.push_back(e);
        return out;
    }

    HeadlessAudio* audio = nullptr;
    std::vector<uint8_t> clip = wavetest::simpleClip();
};

TEST_F(SoundEffectTest, LoadMakesAMasterAndTwoDuplicatesSharingOneCopy) {
    soundDevice.create(nullptr);
    SoundEffect e;
    ASSERT_TRUE(e.loadWave(418, clip));
    EXPECT_TRUE(e.loaded);
    EXPECT_TRUE(e.useDirectSound);
    ASSERT_EQ(audio->liveBuffers(), 3u);
    // Equal pointers, not just equal bytes, show that the duplicates share the master's samples.
    // buffers[0] is the master, 1 and 2 are the duplicates.
    const std::vector<uint8_t>* master = audio->samplesOf(e.buffers[0]);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->size(), 64u);
    EXPECT_EQ(audio->samplesOf(e.buffers[1]), master);
    EXPECT_EQ(audio->samplesOf(e.buffers[2]), master);
    EXPECT_EQ(audio->formatOf(e.buffers[0])->samplesPerSecond, 11025u);
}

TEST_F(SoundEffectTest, QuickPlaysAlternateDuplicatesAndAThirdRestartsNeither) {
    SoundEffect e;
    loadWithMixer(e);
    e.play();
    e.play();
    e.play();  // both duplicates still sound
    std::vector<AudioEvent> p = plays();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], (AudioEvent{Kind::Play, e.buffers[1], false, false}));
    EXPECT_EQ(p[1], (AudioEvent{Kind::Play, e.buffers[2], false, false}));
    // The turn goes 1, 2, 1 whether or not a duplicate has ended, so the third play lands on a
    // buffer still sounding; the last field, wasPlaying, records that.
    EXPECT_EQ(p[2], (AudioEvent{Kind::Play, e.buffers[1], false, true}));
    EXPECT_TRUE(audio->playing(e.buffers[1]));
    EXPECT_TRUE(audio->playing(e.buffers[2]));
    EXPECT_FALSE(audio->playing(e.buffers[0]));  // a one-shot never uses the master
    // Once the first duplicate has ended, the next play that reaches it starts it afresh.
    audio->finish(e.buffers[1]);
    // Clearing drops only the log: what sounds and whose turn it is stay. After 1, 2, 1 the turn
    // is at buffers[2].
    audio->clearEvents();
    e.play();  // duplicate 2's turn: still sounding
    e.play();  // duplicate 1's turn
    p = plays();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[0].wasPlaying);
    EXPECT_EQ(p[1], (AudioEvent{Kind::Play, e.buffers[1], false, false}));
}

TEST_F(SoundEffectTest, LoopingEffectPlaysTheMasterOnceUntilStopped) {
    SoundEffect e;
    e.looping = true;
    loadWithMixer(e, 421);
    e.play();
    e.play();
    std::vector<AudioEvent> p = plays();
    // The second play finds the master already sounding and adds no event.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], (AudioEvent{Kind::Play, e.buffers[0], true, false}));
    EXPECT_TRUE(audio->looping(e.buffers[0]));
    audio->finishAll();  // a loop does not end by itself
    EXPECT_TRUE(audio->playing(e.buffers[0]));
    e.stop();
    for (uint32_t b : e.buffers) EXPECT_FALSE(audio->playing(b));
}

TEST_F(SoundEffectTest, MuteSilencesNewPlaysButNotWhatSounds) {
    SoundEffect loop, shot;
    loop.looping = true;
    loadWithMixer(loop, 421);
    ASSERT_TRUE(shot.loadWave(418, clip));
    loop.play();
    shot.play();
    audio->clearEvents();
    soundDevice.muted = true;
    // The shot is the telling case: its turn is at buffers[2], which is idle, so only the mute
    // keeps it quiet. A loop that already sounds records no second play anyway.
    shot.play();
    loop.play();
    EXPECT_TRUE(plays().empty());
    EXPECT_TRUE(audio->playing(loop.buffers[0]));
    EXPECT_TRUE(audio->playing(shot.buffers[1]));
    loop.stop();  // stopping is not muted
    EXPECT_FALSE(audio->playing(loop.buffers[0]));
}

TEST_F(SoundEffectTest, VolumeAndPanAreAppliedAtEachPlay) {
    SoundEffect e;
    loadWithMixer(e);
    e.volume = -600;
    e.pan = 2500;
    e.play();
    // This play starts buffers[1], so finding the values on the master too shows that play() also
    // sets buffers it does not start.
    EXPECT_EQ(audio->panOf(e.buffers[0]), 2500);
    for (uint32_t b : e.buffers) EXPECT_EQ(audio->volumeOf(b), -600);
}

TEST_F(SoundEffectTest, LostBuffersAreRestoredInOrderBeforeThePlay) {
    SoundEffect e;
    loadWithMixer(e);
    audio->loseAll();
    e.play();
    // Compares the whole log rather than plays(), so the order counts and a stray event would
    // fail. All three buffers are restored, even buffers[2], whose turn it is not.
    std::vector<AudioEvent> want = {{Kind::Restore, e.buffers[0]},
                                    {Kind::Restore, e.buffers[1]},
                                    {Kind::Restore, e.buffers[2]},
                                    {Kind::Play, e.buffers[1]}};
    EXPECT_EQ(audio->events, want);
}

TEST_F(SoundEffectTest, WithoutEnoughChannelsTheSimplePlayerPlaysOneClipAtATime) {
    // Must come before create(), which then leaves the device not ready; effects loaded after that
    // take no buffers.
    audio->enoughChannels = false;
    soundDevice.create(nullptr);
    EXPECT_FALSE(soundDevice.ready);
    SoundEffect a, b;
    b.looping = true;
    ASSERT_TRUE(a.loadWave(418, clip));
    ASSERT_TRUE(b.loadWave(421, clip));
    EXPECT_FALSE(a.useDirectSound);
    EXPECT_EQ(audio->liveBuffers(), 0u);
    EXPECT_EQ(audio->prepared, (std::vector<uint32_t>{418, 421}));  // converted at load
    a.play();
    EXPECT_EQ(audio->simpleResource, 418u);
    b.play();  // cuts the first clip off
    EXPECT_EQ(audio->simpleResource, 421u);
    EXPECT_TRUE(audio->simpleLooping);
    a.stop();  // any effect's stop silences the player
    EXPECT_EQ(audio->simpleResource, 0u);
    std::vector<AudioEvent> p = plays();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].resource, 421u);
    // True because the first clip was still sounding when the second started.
    EXPECT_TRUE(p[1].wasPlaying);
    EXPECT_EQ(audio->events.back().kind, Kind::SimpleStop);
}

TEST_F(SoundEffectTest, WithNoAudioAtAllEverythingIsSilentAndSafe) {
    // Installs a copy of the services with the audio taken out. The fixture's audio pointer still
    // reaches the headless object, so its empty log shows that nothing was sent there.
    platform::Services s = platform::services();
    s.audio = nullptr;
    platform::install(s);
    soundDevice.create(nullptr);
    EXPECT_FALSE(soundDevice.ready);
    SoundEffect e;
    // Having no audio is not a load failure, unlike a damaged clip.
    EXPECT_TRUE(e.loadWave(418, clip));
    e.play();
    e.stop();
    EXPECT_TRUE(audio->events.empty());
}

// A clip the mixer cannot take leaves that one effect silent; the program goes on.
TEST_F(SoundEffectTest, ADamagedOrUnbufferableClipLeavesTheEffectSilent) {
    soundDevice.create(nullptr);
    struct Case {
        const char* name;
        std::vector<uint8_t> wave;
        // How many duplicates the headless audio will still make. With 1, the master and the first
        // duplicate succeed and the second fails, so the load must free both; -1 is for rows where
        // the wave itself is at fault.
        int duplicatesLeft;
    };
    // parseWave accepts an empty data chunk, so the "no samples" clip is turned down by the load
    // and not by the parser.
    std::vector<Case> cases = {
        {"format shorter than 14 bytes",
         wavetest::WaveBuilder().fmt(1, 8000, 8, 12).data(std::vector<uint8_t>(8, 128)).bytes(),
         -1},
        {"no samples", wavetest::WaveBuilder().fmt(1, 8000, 8).data({}).bytes(), -1},
        {"not a WAVE at all", {1, 2, 3}, -1},
        {"second duplicate fails", clip, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio->duplicatesLeft = c.duplicatesLeft;
        SoundEffect e;
        EXPECT_FALSE(e.loadWave(418, c.wave));
        EXPECT_FALSE(e.loaded);
        EXPECT_EQ(audio->liveBuffers(), 0u);
        for (uint32_t b : e.buffers) EXPECT_EQ(b, 0u);
        // Drops whatever the failed load logged, so the check below sees only play() and stop().
        audio->clearEvents();
        e.play();
        e.stop();
        EXPECT_TRUE(audio->events.empty());
    }
}

TEST_F(SoundEffectTest, MissingResourceLeavesTheEffectSilent) {
    soundDevice.create(nullptr);
    SoundEffect e;
    EXPECT_FALSE(e.load(999999));
    EXPECT_FALSE(e.fromResource);
    EXPECT_FALSE(e.loaded);
}

TEST_F(SoundEffectTest, ReloadingReleasesTheOldBuffers) {
    soundDevice.create(nullptr);
    {
        // The inner scope ends the effect's life before the last count: two loads leave 3 buffers,
        // not 6, and the destructor leaves 0.
        SoundEffect e;
        ASSERT_TRUE(e.loadWave(418, clip));
        ASSERT_TRUE(e.loadWave(418, clip));
        EXPECT_EQ(audio->liveBuffers(), 3u);
    }
    EXPECT_EQ(audio->liveBuffers(), 0u);
}

// The game's own clips, when the build has them.
TEST_F(SoundEffectTest, TheGamesClipsLoad) {
    soundDevice.create(nullptr);
    for (uint32_t n : assets::kClipNumbers) {
        // GTEST_SKIP returns from the test, so the first absent clip ends the loop and later
        // numbers go unchecked.
        if (!platform::findResource("WAVE", n).found) GTEST_SKIP() << "WAVE " << n << " not built";
        SoundEffect e;
        EXPECT_TRUE(e.load(n)) << n;
        const platform::PcmFormat* f = audio->formatOf(e.buffers[0]);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->channels, 1);
        EXPECT_TRUE(f->samplesPerSecond == 8000 || f->samplesPerSecond == 11025) << n;
    }
}

}  // namespace
