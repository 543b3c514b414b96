// The program-wide sound device: whether static buffers can be had, and the mute flag.
#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/platform.h"
#include "sound/sound_effect.h"

namespace zorvik {

SoundDevice soundDevice;

SoundDevice::~SoundDevice() { release(); }

void SoundDevice::create(platform::Window* window) {
    // With no audio output at all the backend has said so; every effect then stays silent.
    platform::Audio* audio = platform::audio();
    ready = audio && audio->openDevice();
}

void SoundDevice::release() { ready = false; }

int32_t attenuationOfLevel(uint32_t percent) {
    if (percent == 0) return platform::kVolumeMin;
    if (percent >= 100) return 0;
    const int32_t a = int32_t(std::lround(4000.0 * std::log10(percent / 100.0)));
    return std::max(a, platform::kVolumeMin + 1);
}

void SoundDevice::setLevels(uint32_t effectsPercent, uint32_t musicPercent) {
    effectsLevel = std::min<uint32_t>(effectsPercent, 100);
    musicLevel = std::min<uint32_t>(musicPercent, 100);
    if (platform::Audio* audio = platform::audio()) {
        audio->setGroupVolume(platform::AudioGroup::Effects, attenuationOfLevel(effectsLevel));
        audio->setGroupVolume(platform::AudioGroup::Music, attenuationOfLevel(musicLevel));
    }
}

}  // namespace zorvik
