// The program-wide sound device: whether static buffers can be had, and the mute flag.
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

}  // namespace zorvik
