#pragma once
// Sound without a device: buffers keep their samples and a playing state that the test
// ends, and every call that changes what sounds goes into an event log.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace zorvik {

namespace platform::headless {

struct AudioEvent {
    enum class Kind { Create, Duplicate, Release, Play, Stop, Restore, SimplePlay, SimpleStop };
    Kind kind = Kind::Play;
    AudioBuffer buffer = 0;   // 0 for the simple player's events
    bool looping = false;     // Play, SimplePlay
    bool wasPlaying = false;  // Play: the buffer was already sounding, so it went on as it was
    uint32_t resource = 0;    // SimplePlay
    bool operator==(const AudioEvent&) const = default;
};

std::string describe(const AudioEvent& event);

class HeadlessAudio : public Audio {
public:
    bool openDevice() override;
    bool buffersAvailable() const override { return opened; }
    AudioBuffer createBuffer(const PcmFormat& format, const uint8_t* samples,
                             uint32_t size) override;
    AudioBuffer duplicateBuffer(AudioBuffer source) override;
    void releaseBuffer(AudioBuffer buffer) override;
    uint32_t status(AudioBuffer buffer) override;
    bool restore(AudioBuffer buffer) override;
    bool setVolume(AudioBuffer buffer, int32_t volume) override;
    bool setPan(AudioBuffer buffer, int32_t pan) override;
    bool play(AudioBuffer buffer, bool looping) override;
    void stop(AudioBuffer buffer) override;
    bool simplePlay(uint32_t resource, bool looping) override;
    void simpleStop() override;
    void simplePrepare(uint32_t resource) override { prepared.push_back(resource); }
    void setBufferGroup(AudioBuffer buffer, AudioGroup group) override;
    void setGroupVolume(AudioGroup group, int32_t volume) override {
        groupVolume[int(group)] = volume;
    }
    void pauseAll(bool paused) override { allPaused = paused; }
    bool allPaused = false;

    // Driving it from a test.
    void finish(AudioBuffer buffer);  // a non-looping play reaches its end
    void finishAll();
    void loseAll();  // every buffer's samples are lost
    bool playing(AudioBuffer buffer) const;
    bool looping(AudioBuffer buffer) const;
    int32_t volumeOf(AudioBuffer buffer) const;
    int32_t panOf(AudioBuffer buffer) const;
    AudioGroup groupOf(AudioBuffer buffer) const;
    // The samples a buffer plays, shared between a buffer and its duplicates.
    const std::vector<uint8_t>* samplesOf(AudioBuffer buffer) const;
    const PcmFormat* formatOf(AudioBuffer buffer) const;
    size_t liveBuffers() const;
    void clearEvents() { events.clear(); }

    bool enoughChannels = true;  // what openDevice answers
    bool failCreate = false;     // createBuffer answers 0
    int duplicatesLeft = -1;     // duplicateBuffer fails once this reaches 0; -1 never
    bool failRestore = false;
    bool opened = false;
    std::vector<AudioEvent> events;
    std::vector<uint32_t> prepared;
    uint32_t simpleResource = 0;  // what the simple player plays; 0 for nothing
    bool simpleLooping = false;
    int32_t groupVolume[2] = {0, 0};  // by AudioGroup

private:
    struct Clip {
        PcmFormat format;
        std::vector<uint8_t> samples;
    };
    struct Buffer {
        std::shared_ptr<Clip> clip;
        bool live = false;
        bool playing = false;
        bool loop = false;
        bool lost = false;
        int32_t volume = 0;
        int32_t pan = 0;
        AudioGroup group = AudioGroup::Effects;
    };
    Buffer* find(AudioBuffer handle);
    const Buffer* find(AudioBuffer handle) const;
    AudioBuffer add(std::shared_ptr<Clip> clip);
    std::vector<Buffer> buffers;  // handle = index + 1
};

}  // namespace platform::headless

}  // namespace zorvik
