#pragma once
#include <cstdint>
#include <span>

#include "engine/scene_node.h"
#include "platform/audio.h"
#include "platform/resources.h"

namespace zorvik {

namespace platform {
class Window;
}

// The program-wide sound device with its mute flag.
class SoundDevice {
public:
    virtual ~SoundDevice();
    void create(platform::Window* window);
    void release();
    // The player's levels, 0 (silent) to 100 (full), for the effects and the booth music.
    // They scale what sounds already; the mute flag still stops every new play.
    void setLevels(uint32_t effectsPercent, uint32_t musicPercent);
    bool ready = false;
    bool muted = false;
    uint32_t effectsLevel = 100;
    uint32_t musicLevel = 100;
};

// Hundredths of a decibel for a level in percent: a square law, so that the slider's middle
// sounds like half as loud (-12 dB); 0 is silent.
int32_t attenuationOfLevel(uint32_t percent);
extern SoundDevice soundDevice;

// One clip from a WAVE resource: a master buffer and two duplicates sharing its samples.
class SoundEffect : public SceneNode {
public:
    SoundEffect() = default;
    ~SoundEffect() override;
    bool load(uint32_t name);
    // As load, from WAVE bytes that outlive the effect, kept under `name` for the simple
    // player; load finds the resource's bytes and calls this.
    bool loadWave(uint32_t name, std::span<const uint8_t> wave);
    void play();
    void stop();

    int32_t volume = 0;
    int32_t pan = 0;
    bool looping = false;
    // Whose level scales this clip: the booth loop is the music, the rest are effects.
    platform::AudioGroup group = platform::AudioGroup::Effects;
    uint32_t name = 0;
    int32_t nextDuplicate = 0;
    bool useDirectSound = false;
    bool loaded = false;
    bool fromResource = false;
    uint32_t buffers[3] = {0, 0, 0};  // platform audio buffer handles; 0 = none

private:
    void dropClip();
};

}  // namespace zorvik
