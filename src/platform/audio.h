#pragma once
// Sound output: static buffers of PCM samples that play once or looping, duplicates that
// share a buffer's samples so a clip can overlap itself, and a simple player that plays one
// WAVE resource at a time. Buffers are plain handles; 0 is no buffer.
#include <cstdint>

namespace zorvik {

namespace platform {

using AudioBuffer = uint32_t;

// The format record of a PCM clip, as a WAVE file's "fmt " chunk lays it out.
struct PcmFormat {
    uint16_t formatTag = 0;  // 1 = integer PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed little-endian)
};

// Bits of Audio::status.
constexpr uint32_t kBufferPlaying = 0x1;
constexpr uint32_t kBufferLost = 0x2;  // the samples are gone and must be restored

// Volume in hundredths of a decibel of attenuation: 0 is full, -10000 silent.
// Pan from -10000 (left only) through 0 (centre) to 10000 (right only).
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;

// The two kinds of sound whose levels the player sets apart: the effects and the booth music.
enum class AudioGroup : uint8_t { Effects = 0, Music = 1 };

class Audio {
public:
    virtual ~Audio() = default;

    // Makes static buffers available. False when the mixer cannot give them (too few
    // channels): then only the simple player works.
    virtual bool openDevice() = 0;
    virtual bool buffersAvailable() const = 0;

    // A static buffer holding the samples, converted to the output's format here, once.
    // `size` is in bytes. 0 on failure (unsupported format, no memory, no channel left).
    virtual AudioBuffer createBuffer(const PcmFormat& format, const uint8_t* samples,
                                     uint32_t size) = 0;
    // A new buffer that plays the same samples as `source`, without copying them.
    virtual AudioBuffer duplicateBuffer(AudioBuffer source) = 0;
    // Stops the buffer and lets it go; the samples go with the last buffer sharing them.
    virtual void releaseBuffer(AudioBuffer buffer) = 0;

    virtual uint32_t status(AudioBuffer buffer) = 0;  // kBufferPlaying | kBufferLost
    virtual bool restore(AudioBuffer buffer) = 0;
    virtual bool setVolume(AudioBuffer buffer, int32_t volume) = 0;
    virtual bool setPan(AudioBuffer buffer, int32_t pan) = 0;
    // Starting a buffer that is still playing leaves it playing where it is.
    virtual bool play(AudioBuffer buffer, bool looping) = 0;
    virtual void stop(AudioBuffer buffer) = 0;

    // The group whose level scales the buffer, on top of its own volume; a duplicate starts
    // in its source's group, a new buffer among the effects. The group's level is in the
    // same hundredths of a decibel and reaches buffers that sound already.
    virtual void setBufferGroup(AudioBuffer buffer, AudioGroup group) {}
    virtual void setGroupVolume(AudioGroup group, int32_t volume) {}

    // The simple player: one sound at a time; a new play cuts the previous one off.
    // `resource` is the number of a WAVE resource of the program.
    virtual bool simplePlay(uint32_t resource, bool looping) = 0;
    virtual void simpleStop() = 0;
    // Converts the resource for the simple player ahead of its first play (optional).
    virtual void simplePrepare(uint32_t resource) {}
    // Holds every sound where it is (true) and lets them go on (false): a paused game is
    // silent, and its booth loop resumes with it.
    virtual void pauseAll(bool paused) {}
};

}  // namespace platform

}  // namespace zorvik
