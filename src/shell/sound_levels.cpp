// The sound levels: read at start-up, set from the Volume dialog, stored in the settings.
#include "shell/sound_levels.h"

#include <algorithm>

#include "base/little_endian.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "shell/settings_store.h"
#include "sound/sound_effect.h"
#include "ui/volume_dialog.h"

namespace zorvik {

namespace {

constexpr const char* kEffectsValue = "effectsVolume";
constexpr const char* kMusicValue = "musicVolume";

// A stored level, or full volume when there is none: a plain read would answer 0 (silent)
// for a value that was never written.
uint32_t storedLevel(const char* name) {
    if (!settings.key || !platform::services().registry) return 100;
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint32_t size = sizeof bytes;
    if (!platform::registry().queryValue(settings.key, name, nullptr, bytes, &size) || size != 4)
        return 100;
    return std::min<uint32_t>(le::read32(bytes), 100);
}

}  // namespace

void loadSoundLevels() {
    soundDevice.setLevels(storedLevel(kEffectsValue), storedLevel(kMusicValue));
}

void openVolumeDialog() {
    uint32_t effects = soundDevice.effectsLevel, music = soundDevice.musicLevel;
    if (!runVolumeDialog(effects, music,
                         [](uint32_t fx, uint32_t mu) { soundDevice.setLevels(fx, mu); }))
        return;
    settings.writeDword(kEffectsValue, effects);
    settings.writeDword(kMusicValue, music);
}

}  // namespace zorvik
