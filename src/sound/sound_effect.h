#pragma once
#include <cstdint>
#include <span>

#include "engine/scene_node.h"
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
    bool ready = false;
    bool muted = false;
};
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
