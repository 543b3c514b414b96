// One clip: a master buffer for looping plays and two duplicates that take turns for the
// others, so a clip can sound again while its previous play is still audible.
#include <cstdio>

#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "sound/sound_effect.h"
#include "sound/wave.h"

namespace zorvik {

SoundEffect::~SoundEffect() { dropClip(); }

void SoundEffect::dropClip() {
    platform::Audio* audio = platform::audio();
    for (uint32_t& b : buffers) {
        if (b && audio) audio->releaseBuffer(b);
        b = 0;
    }
    loaded = false;
}

bool SoundEffect::load(uint32_t resource) {
    platform::Resource r = platform::findResource("WAVE", resource);
    if (!r.found) {
        useDirectSound = soundDevice.ready;
        dropClip();
        fromResource = false;
        return false;
    }
    return loadWave(resource, r.bytes);
}

bool SoundEffect::loadWave(uint32_t resource, std::span<const uint8_t> wave) {
    useDirectSound = soundDevice.ready;
    dropClip();
    fromResource = true;
    name = resource;
    platform::Audio* audio = platform::audio();
    if (useDirectSound && audio) {
        buffers[0] = createSoundBuffer(*audio, wave);
        if (buffers[0]) buffers[1] = audio->duplicateBuffer(buffers[0]);
        if (buffers[1]) buffers[2] = audio->duplicateBuffer(buffers[0]);
        if (!buffers[2]) {
            // A clip that cannot be made leaves this one effect silent; the game plays on.
            std::fprintf(stderr,
                         "zorvik: sound %u cannot be loaded (damaged clip or no mixer channel "
                         "left); it stays silent\n",
                         resource);
            dropClip();
            return false;
        }
    } else if (audio) {
        audio->simplePrepare(resource);
    }
    loaded = true;
    return true;
}

void SoundEffect::play() {
    if (!loaded || soundDevice.muted) return;
    platform::Audio* audio = platform::audio();
    if (!audio) return;
    if (!useDirectSound) {
        audio->simplePlay(name, looping);
        return;
    }
    uint32_t status[3];
    bool lost = false;
    for (int i = 0; i < 3; ++i) {
        status[i] = audio->status(buffers[i]);
        lost = lost || (status[i] & platform::kBufferLost);
    }
    if (lost) {
        // The samples are not written again: the mixer keeps its own copy.
        for (int i = 0; i < 3; ++i)
            if (!audio->restore(buffers[i])) break;
    }
    if (status[0] & platform::kBufferPlaying) return;
    audio->setPan(buffers[0], pan);
    for (uint32_t b : buffers) {
        audio->setVolume(b, volume);
        audio->setBufferGroup(b, group);
    }
    if (looping)
        audio->play(buffers[0], true);
    else
        audio->play(buffers[nextDuplicate == 0 ? 1 : 2], false);
    nextDuplicate ^= 1;
}

void SoundEffect::stop() {
    if (!loaded) return;
    platform::Audio* audio = platform::audio();
    if (!audio) return;
    if (useDirectSound) {
        for (uint32_t b : buffers) audio->stop(b);
    } else {
        audio->simpleStop();
    }
}

}  // namespace zorvik
