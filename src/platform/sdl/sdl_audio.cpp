// Sound output: SDL_mixer opens the device and hands the whole stream to our own mix
// (mix_bus.h), which converts each clip once at load with a band-limited resampler, fades
// stops and cuts, and keeps the sum under full scale. Every buffer is one voice of that mix;
// duplicates share one converted clip. The simple player has a voice of its own.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/resources.h"
#include "platform/sdl/mix_bus.h"
#include "platform/sdl/sdl_services.h"

namespace zorvik {

namespace platform::sdl {

namespace {

// The mixer's buffer sets the delay from a play to the first sample out: 512 frames at
// 44100 Hz is 11.6 ms. The mix is made in floats, so that the sum of overlapping clips is
// still whole when the limiter sees it.
constexpr int kRate = 44100;
constexpr int kChunkFrames = 512;

void SDLCALL mixInto(void* bus, Uint8* stream, int len);

class SdlAudio : public MixedAudio {
public:
    SdlAudio(int rate, Uint16 fmt, int channels) : MixedAudio(rate, channels), format(fmt) {
        Mix_HookMusic(mixInto, this);
    }

    ~SdlAudio() override {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void pauseAll(bool paused) override {
        if (paused) {
            Mix_Pause(-1);
            // The device too, and held: a paused device still wakes to feed silence, a held
            // one waits without costing anything. The mixer does not say which device it
            // opened; it is the one that plays. (SDL's lock is recursive, so this thread may
            // still call the mixer meanwhile.)
            for (SDL_AudioDeviceID id = 1; id < 32; ++id)
                if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
                    SDL_PauseAudioDevice(id, 1);
                    SDL_LockAudioDevice(id);
                    pausedDevices.push_back(id);
                }
        } else {
            for (SDL_AudioDeviceID id : pausedDevices) {
                SDL_UnlockAudioDevice(id);
                SDL_PauseAudioDevice(id, 0);
            }
            pausedDevices.clear();
            Mix_Resume(-1);
        }
    }
    std::vector<SDL_AudioDeviceID> pausedDevices;

    void fill(Uint8* stream, int len) {
        const int channels = bus.channels();
        if (format == AUDIO_F32SYS) {
            bus.mix(reinterpret_cast<float*>(stream), len / int(sizeof(float)) / channels);
            return;
        }
        // Any other format only if SDL gave one; then through a float scratch of our own.
        const int frames = len / SDL_AUDIO_BITSIZE(format) * 8 / channels;
        const size_t samples = size_t(frames) * size_t(channels);
        if (scratch.size() < samples) scratch.resize(samples);
        bus.mix(scratch.data(), frames);
        if (format == AUDIO_S16SYS) {
            auto* out = reinterpret_cast<int16_t*>(stream);
            for (int i = 0; i < frames * channels; ++i)
                out[i] = int16_t(std::lround(std::clamp(scratch[size_t(i)], -1.0f, 1.0f) * 32767));
        }
    }

private:
    std::shared_ptr<const MixClip> convert(const PcmFormat& f, const uint8_t* samples,
                                           uint32_t size) override {
        return convertClip(f, samples, size, bus.rate());
    }

    std::shared_ptr<const MixClip> waveClip(uint32_t resource) override {
        Resource r = findResource("WAVE", resource);
        if (!r.found) return nullptr;
        std::shared_ptr<const MixClip> clip;
        SDL_AudioSpec spec;
        Uint8* pcm = nullptr;
        Uint32 bytes = 0;
        SDL_RWops* rw = SDL_RWFromConstMem(r.bytes.data(), int(r.bytes.size()));
        if (rw && SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &bytes)) {
            PcmFormat f;
            f.formatTag = 1;
            f.channels = spec.channels;
            f.samplesPerSecond = uint32_t(spec.freq);
            f.bitsPerSample = spec.format == AUDIO_U8 ? 8 : spec.format == AUDIO_S16LSB ? 16 : 0;
            clip = convertClip(f, pcm, bytes, bus.rate());
            SDL_FreeWAV(pcm);
        }
        if (!clip)
            std::fprintf(stderr, "zorvik: WAVE %u cannot be played: %s\n", resource,
                         SDL_GetError());
        return clip;
    }

    Uint16 format;
    std::vector<float> scratch;
};

void SDLCALL mixInto(void* audio, Uint8* stream, int len) {
    static_cast<SdlAudio*>(audio)->fill(stream, len);
}

}  // namespace

Audio* createAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "zorvik: no audio device (%s); the game runs without sound\n",
                     SDL_GetError());
        return nullptr;
    }
    // Floats out of the mix; SDL converts them for the device after the limiter.
    if (Mix_OpenAudioDevice(kRate, AUDIO_F32SYS, 2, kChunkFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) !=
        0) {
        std::fprintf(stderr, "zorvik: no audio device (%s); the game runs without sound\n",
                     Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    return new SdlAudio(rate, format, channels);
}

}  // namespace platform::sdl

}  // namespace zorvik
