// Settings → Volume…: the two sliders reach the mix while they move, OK stores them, Cancel
// puts the old levels back, and the next run starts with what was stored.
#include <gtest/gtest.h>

#include "platform/headless/headless_audio.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "session_fixture.h"
#include "sound/sound_effect.h"
#include "ui/command_ids.h"

using namespace zorvik;

namespace {

using platform::AudioGroup;
using platform::headless::DialogAnswer;

// Follows the two volume levels from the dialog to the three places they show up: the sound
// device's levels, the attenuation of the audio groups and the stored settings. Each session test
// scripts its dialog answers or stored values before the session starts, then compares these
// places. The helpers read the settings past the program, straight from the registry.
constexpr uint32_t kVolumeDialog = 140;
constexpr uint16_t kEffectsSlider = 1002;
constexpr uint16_t kMusicSlider = 1004;

platform::RegistryKey settingsKey(platform::Registry& r) {
    return r.createKey("SOFTWARE\\tolvo\\Zorvik", nullptr);
}

// The stored level, or -1 when there is none.
int64_t stored(const char* name) {
    // The result is 64 bits wide so that -1 cannot be mistaken for a stored 32-bit number.
    platform::Registry& r = platform::registry();
    uint8_t bytes[4] = {};
    uint32_t size = 4;
    if (!r.queryValue(settingsKey(r), name, nullptr, bytes, &size)) return -1;
    // Lowest byte first, so 40 0 0 0 gives 40. The top byte is made unsigned before its shift to
    // keep it out of the sign bit.
    return int64_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
}

int32_t groupVolume(platform::headless::Backend& b, AudioGroup g) {
    return b.audio->groupVolume[int(g)];
}

TEST(SoundLevels, PercentToAttenuation) {
    EXPECT_EQ(attenuationOfLevel(100), 0);
    EXPECT_EQ(attenuationOfLevel(150), 0);
    EXPECT_EQ(attenuationOfLevel(50), -1204);  // a square law: half the slider, -12 dB
    // In hundredths of a decibel: 40 times log10(0.1) is -40 dB, hence -4000.
    EXPECT_EQ(attenuationOfLevel(10), -4000);
    // Zero needs its own case, as it has no logarithm.
    EXPECT_EQ(attenuationOfLevel(0), platform::kVolumeMin);
    EXPECT_GT(attenuationOfLevel(1), platform::kVolumeMin);  // only 0 is silent
}

TEST_F(SessionTest, FirstRunPlaysAtFullVolumeAndTheLoopIsTheMusic) {
    start();
    EXPECT_EQ(soundDevice.effectsLevel, 100u);
    EXPECT_EQ(soundDevice.musicLevel, 100u);
    EXPECT_EQ(groupVolume(backend(), AudioGroup::Effects), 0);
    EXPECT_EQ(groupVolume(backend(), AudioGroup::Music), 0);
    // Every buffer of the booth loop plays in the music's group, the rest among the effects.
    rig().sounds().boothLoop.play();
    rig().sounds().serveSound.play();
    for (uint32_t b : rig().sounds().boothLoop.buffers)
        EXPECT_EQ(backend().audio->groupOf(b), AudioGroup::Music);
    for (uint32_t b : rig().sounds().serveSound.buffers)
        EXPECT_EQ(backend().audio->groupOf(b), AudioGroup::Effects);
}

TEST_F(SessionTest, VolumeDialogFollowsTheSlidersAndStoresOnOk) {
    // The dialog is opened and answered within a pass, so its answers have to be queued
    // beforehand.
    start(7, [](platform::headless::Backend& b) {
        b.dialogs->answer(DialogAnswer::type(kEffectsSlider, "40"));
        b.dialogs->answer(DialogAnswer::type(kMusicSlider, "0"));
        b.dialogs->answer(DialogAnswer::press(platform::kIdOk));
    });
    tick();
    backend().window->chooseMenu(command::kVolume);
    tick();
    ASSERT_EQ(dialogsShown(kVolumeDialog), 1);
    const auto* shown = backend().dialogs->last();
    // These are the texts from when the dialog opened, before the queued answers moved the
    // sliders.
    EXPECT_EQ(shown->initTexts.at(kEffectsSlider), "100");
    EXPECT_EQ(shown->initTexts.at(kMusicSlider), "100");
    EXPECT_EQ(shown->initCaption, "Volume");
    EXPECT_EQ(stored("effectsVolume"), 40);
    EXPECT_EQ(stored("musicVolume"), 0);
    EXPECT_EQ(groupVolume(backend(), AudioGroup::Effects), attenuationOfLevel(40));
    EXPECT_EQ(groupVolume(backend(), AudioGroup::Music), platform::kVolumeMin);
    // The Sound Fx switch is untouched: its meaning stays "no effects at all" when off.
    EXPECT_FALSE(soundDevice.muted);
}

TEST_F(SessionTest, CancelPutsTheOldLevelsBackAndStoresNothing) {
    start(7, [](platform::headless::Backend& b) {
        b.dialogs->answer(DialogAnswer::type(kEffectsSlider, "10"));
        b.dialogs->answer(DialogAnswer::escape());
    });
    tick();
    backend().window->chooseMenu(command::kVolume);
    tick();
    ASSERT_EQ(dialogsShown(kVolumeDialog), 1);
    // The run began with nothing stored, so -1 shows that Cancel did not even write the old level.
    EXPECT_EQ(stored("effectsVolume"), -1);
    EXPECT_EQ(soundDevice.effectsLevel, 100u);
    // Had the slider's 10 stayed in force, this would be -4000.
    EXPECT_EQ(groupVolume(backend(), AudioGroup::Effects), 0);
}

TEST_F(SessionTest, StoredLevelsAreUsedAtStartAndOutOfRangeOnesCut) {
    start(7, [](platform::headless::Backend& b) {
        // The values must be in the registry before the session is built, because the levels are
        // read at start.
        const platform::RegistryKey key = settingsKey(*b.registry);
        const uint8_t fx[4] = {25, 0, 0, 0}, music[4] = {0xFF, 0xFF, 0, 0};
        b.registry->setValue(key, "effectsVolume", platform::RegistryType::Dword, fx, 4);
        b.registry->setValue(key, "musicVolume", platform::RegistryType::Dword, music, 4);
    });
    EXPECT_EQ(soundDevice.effectsLevel, 25u);
    // The stored bytes FF FF 0 0 make 65535, which is cut to 100.
    EXPECT_EQ(soundDevice.musicLevel, 100u);
    EXPECT_EQ(groupVolume(backend(), AudioGroup::Effects), attenuationOfLevel(25));
}

}  // namespace
