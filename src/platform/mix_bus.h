#pragma once
// The sound effects' own mix, the same in every backend that makes its own, driven sample
// by sample: clips converted once to the output's rate with a band-limited resampler that
// the backend supplies, voices that start
// with a short ramp and stop or cut with a short fade, and a bus with headroom and a limiter,
// so that overlapping clips never clip and nothing jumps. The audio thread calls mix(); every
// other call comes from the main thread. One mutex between them, held for microseconds.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace zorvik {

namespace platform {

// A clip at the output's rate: interleaved floats, `channels` per frame.
struct MixClip {
    std::vector<float> samples;
    int channels = 1;
    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

// Band-limited rate conversion of interleaved floats: all of `in` into `out`, whose length
// tells how many frames came out. False on failure.
using Resampler = std::function<bool(const std::vector<float>& in, int channels, double inRate,
                                     double outRate, std::vector<float>& out)>;

// Integer PCM (8-bit unsigned or 16-bit signed little-endian, mono or stereo) at `outRate`.
// The clip is converted as one cycle, so that a looping clip closes without a seam; a clip
// that starts and ends in silence is not changed by that. Null when the format is not one of
// those, there are no whole frames, or the rates differ and the resampler fails or is empty.
std::shared_ptr<const MixClip> convertClip(const PcmFormat& format, const uint8_t* samples,
                                           uint32_t size, int outRate, const Resampler& resample);

class MixBus {
public:
    // Two groups whose levels the player sets: effects and the booth music.
    static constexpr int kGroups = 2;
    // Every clip is mixed 6 dB down, so two clips levelled to -1 dBFS can meet without the
    // limiter; the limiter holds the sum of more under -1 dBFS.
    static constexpr float kHeadroom = 0.5f;
    static constexpr float kCeiling = 0.891f;
    static constexpr double kRampInMs = 2.0;
    static constexpr double kFadeOutMs = 5.0;

    MixBus(int rate, int outChannels);

    // Voices are handles from 1; each plays one clip, shared with its duplicates.
    uint32_t addVoice(std::shared_ptr<const MixClip> clip);
    uint32_t duplicate(uint32_t voice);
    // Silent at once and forgotten (the program is letting the buffer go).
    void remove(uint32_t voice);
    bool exists(uint32_t voice);
    // A play that has neither ended nor been stopped. A stopped play still fading out is not.
    bool playing(uint32_t voice);
    // From the start; a voice that plays goes on where it is. A play that is fading out
    // fades on beside the new one.
    bool play(uint32_t voice, bool looping);
    void stop(uint32_t voice);  // fades out over kFadeOutMs
    bool setVolume(uint32_t voice, int32_t hundredthsDb);
    bool setPan(uint32_t voice, int32_t pan);
    bool setGroup(uint32_t voice, int group);
    void setGroupVolume(int group, int32_t hundredthsDb);

    // Audio thread: `frames` frames of the mix, overwriting `out`.
    void mix(float* out, int frames);

    int rate() const { return sampleRate; }
    int channels() const { return outChannels; }

private:
    struct Play {
        size_t pos = 0;
        uint32_t ramp = 0;  // frames of the start ramp done
        uint32_t fade = 0;  // frames of the fade-out left; 0 while not fading
        bool on = false;
        bool loop = false;
    };
    struct Voice {
        std::shared_ptr<const MixClip> clip;
        int32_t volume = 0;
        int32_t pan = 0;
        int group = 0;
        float targetLeft = 1, targetRight = 1;
        float left = 1, right = 1;  // the gains in use, moving to the targets
        Play main;
        Play tail;  // a stopped or cut play fading out
    };

    Voice* find(uint32_t voice);
    void retarget(Voice& v);
    void mixPlay(const Voice& v, Play& p, float left, float right, float leftStep, float rightStep,
                 float* sum, int frames);

    std::mutex lock;
    const int sampleRate;
    const int outChannels;
    const uint32_t rampFrames;
    const uint32_t fadeFrames;
    const float gainSmoothing;  // per frame
    const float limiterRelease;
    std::vector<float> rampCurve;  // rampFrames + 1 gains from 0 to 1
    std::vector<float> fadeCurve;  // fadeFrames + 1 gains from 0 to 1, read backwards
    float limiterGain = 1.0f;
    int32_t groupVolume[kGroups] = {0, 0};
    std::vector<Voice> voices;  // handle = index + 1; a voice without clip is free
    std::vector<float> sum;     // stereo scratch of one callback
};

// The Audio interface over a MixBus, for backends that mix on their own: every buffer is one
// voice, duplicates share one converted clip, the simple player has a voice per resource
// (converted once and kept for the run; one that failed is not tried again). The backend
// converts the clips, feeds the bus's mix to its output and holds it when paused.
class MixedAudio : public Audio {
public:
    MixedAudio(int rate, int channels) : bus(rate, channels) {}

    bool openDevice() override {
        ready = true;  // voices are not a scarce resource in our own mix
        return true;
    }
    bool buffersAvailable() const override { return ready; }
    AudioBuffer createBuffer(const PcmFormat& f, const uint8_t* samples, uint32_t size) override {
        if (!ready) return 0;
        // Converted here, once; a play only starts the voice.
        return bus.addVoice(convert(f, samples, size));
    }
    AudioBuffer duplicateBuffer(AudioBuffer source) override { return bus.duplicate(source); }
    void releaseBuffer(AudioBuffer h) override { bus.remove(h); }
    uint32_t status(AudioBuffer h) override {
        return bus.playing(h) ? kBufferPlaying : 0;  // our memory is never lost
    }
    bool restore(AudioBuffer h) override { return bus.exists(h); }
    bool setVolume(AudioBuffer h, int32_t volume) override { return bus.setVolume(h, volume); }
    bool setPan(AudioBuffer h, int32_t pan) override { return bus.setPan(h, pan); }
    bool play(AudioBuffer h, bool looping) override { return bus.play(h, looping); }
    void stop(AudioBuffer h) override { bus.stop(h); }
    void setBufferGroup(AudioBuffer h, AudioGroup group) override { bus.setGroup(h, int(group)); }
    void setGroupVolume(AudioGroup group, int32_t volume) override {
        bus.setGroupVolume(int(group), volume);
    }
    bool simplePlay(uint32_t resource, bool looping) override;
    void simpleStop() override {
        if (simpleVoice) bus.stop(simpleVoice);
    }
    void simplePrepare(uint32_t resource) override { simpleClip(resource); }

protected:
    // A clip at the bus's rate; null when it cannot be converted.
    virtual std::shared_ptr<const MixClip> convert(const PcmFormat& f, const uint8_t* samples,
                                                   uint32_t size) = 0;
    // The clip of WAVE resource `resource` at the bus's rate; null (said on standard error)
    // when it cannot be played.
    virtual std::shared_ptr<const MixClip> waveClip(uint32_t resource) = 0;

    MixBus bus;

private:
    AudioBuffer simpleClip(uint32_t resource);

    bool ready = false;
    AudioBuffer simpleVoice = 0;
    std::map<uint32_t, AudioBuffer> simpleClips;
};

// A gain factor for hundredths of a decibel of attenuation (0 full, kVolumeMin silent).
float gainOf(int32_t hundredthsDb);

}  // namespace platform

}  // namespace zorvik
