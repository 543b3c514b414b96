// Sound output on SDL_mixer. Every buffer owns one mixer channel, so an effect's master
// buffer and its two duplicates are three channels that can sound at once; duplicates share
// one converted chunk. The simple player has a channel of its own.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_services.h"

namespace zorvik {

namespace platform::sdl {

namespace {

// The mixer's buffer sets the delay from a play to the first sample out: 512 frames at
// 44100 Hz is 11.6 ms.
constexpr int kRate = 44100;
constexpr int kChunkFrames = 512;
// Room for twelve effects of three buffers each, and the simple player's channel 0.
constexpr int kInitialChannels = 40;
constexpr int kSimpleChannel = 0;

struct ChunkFree {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using Chunk = std::shared_ptr<Mix_Chunk>;

int mixerVolume(int32_t hundredthsDb) {
    if (hundredthsDb >= 0) return MIX_MAX_VOLUME;
    if (hundredthsDb <= kVolumeMin) return 0;
    return int(std::lround(MIX_MAX_VOLUME * std::pow(10.0, hundredthsDb / 2000.0)));
}

uint8_t sideGain(int32_t attenuation) {  // attenuation <= 0 in hundredths of a decibel
    if (attenuation >= 0) return 255;
    if (attenuation <= kVolumeMin) return 0;
    return uint8_t(std::lround(255 * std::pow(10.0, attenuation / 2000.0)));
}

class SdlAudio : public Audio {
public:
    SdlAudio() {
        int channels = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        outChannels = channels;
        Mix_ReserveChannels(1);
    }

    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        slots.clear();
        for (auto& [n, c] : simpleClips) Mix_FreeChunk(c);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool openDevice() override {
        if (ready) return true;  // the channels are handed out already
        channelCount = Mix_AllocateChannels(kInitialChannels);
        ready = channelCount >= kInitialChannels;
        if (ready) {
            for (int ch = channelCount - 1; ch > kSimpleChannel; --ch) freeChannels.push_back(ch);
        } else {
            std::fprintf(stderr,
                         "zorvik: the mixer gave %d of %d channels; using the simple player\n",
                         channelCount, kInitialChannels);
        }
        return ready;
    }

    bool buffersAvailable() const override { return ready; }

    AudioBuffer createBuffer(const PcmFormat& f, const uint8_t* samples, uint32_t size) override {
        if (!ready || !samples || size == 0) return 0;
        if (f.formatTag != 1 || f.channels == 0 || f.channels > 2 || f.samplesPerSecond == 0 ||
            (f.bitsPerSample != 8 && f.bitsPerSample != 16))
            return 0;
        const uint32_t frame = f.channels * (f.bitsPerSample / 8);
        size -= size % frame;
        if (size == 0) return 0;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, f.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                              uint8_t(f.channels), int(f.samplesPerSecond), format,
                              uint8_t(outChannels), rate) < 0)
            return 0;
        // Converted here, once; a play only starts the channel.
        cvt.len = int(size);
        cvt.buf = static_cast<Uint8*>(SDL_malloc(size_t(size) * size_t(cvt.len_mult)));
        if (!cvt.buf) return 0;
        SDL_memcpy(cvt.buf, samples, size);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
            SDL_free(cvt.buf);
            return 0;
        }
        auto* raw = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (!raw) {
            SDL_free(cvt.buf);
            return 0;
        }
        raw->allocated = 1;  // Mix_FreeChunk frees abuf with SDL_free
        raw->abuf = cvt.buf;
        raw->alen = Uint32(cvt.needed ? cvt.len_cvt : cvt.len);
        raw->volume = MIX_MAX_VOLUME;
        return addSlot(Chunk(raw, ChunkFree{}));
    }

    AudioBuffer duplicateBuffer(AudioBuffer source) override {
        Slot* s = find(source);
        if (!s) return 0;
        Chunk shared = s->chunk;  // addSlot may move the slots
        return addSlot(std::move(shared));
    }

    void releaseBuffer(AudioBuffer h) override {
        Slot* s = find(h);
        if (!s) return;
        Mix_HaltChannel(s->channel);
        // The next owner of the channel starts at full volume, centred.
        Mix_Volume(s->channel, MIX_MAX_VOLUME);
        Mix_SetPanning(s->channel, 255, 255);
        freeChannels.push_back(s->channel);
        *s = Slot{};
    }

    uint32_t status(AudioBuffer h) override {
        Slot* s = find(h);
        if (!s) return 0;
        return Mix_Playing(s->channel) ? kBufferPlaying : 0;  // mixer memory is never lost
    }

    bool restore(AudioBuffer h) override { return find(h) != nullptr; }

    bool setVolume(AudioBuffer h, int32_t volume) override {
        Slot* s = find(h);
        if (!s) return false;
        // Only changes reach the mixer: a play with the same settings costs nothing here.
        if (volume != s->volume) {
            Mix_Volume(s->channel, mixerVolume(volume));
            s->volume = volume;
        }
        return true;
    }

    bool setPan(AudioBuffer h, int32_t pan) override {
        Slot* s = find(h);
        if (!s) return false;
        if (pan != s->pan) {
            if (pan > kPanRight) pan = kPanRight;
            if (pan < kPanLeft) pan = kPanLeft;
            Mix_SetPanning(s->channel, sideGain(pan > 0 ? -pan : 0), sideGain(pan < 0 ? pan : 0));
            s->pan = pan;
        }
        return true;
    }

    bool play(AudioBuffer h, bool looping) override {
        Slot* s = find(h);
        if (!s) return false;
        if (Mix_Playing(s->channel)) return true;  // goes on where it is
        return Mix_PlayChannel(s->channel, s->chunk.get(), looping ? -1 : 0) >= 0;
    }

    void stop(AudioBuffer h) override {
        if (Slot* s = find(h)) Mix_HaltChannel(s->channel);
    }

    bool simplePlay(uint32_t resource, bool looping) override {
        Mix_HaltChannel(kSimpleChannel);
        Mix_Chunk* c = simpleClip(resource);
        return c && Mix_PlayChannel(kSimpleChannel, c, looping ? -1 : 0) >= 0;
    }

    void simpleStop() override { Mix_HaltChannel(kSimpleChannel); }

    void simplePrepare(uint32_t resource) override { simpleClip(resource); }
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

private:
    struct Slot {
        Chunk chunk;
        int channel = -1;
        int32_t volume = 0;
        int32_t pan = 0;
    };

    Slot* find(AudioBuffer h) {
        if (h == 0 || h > slots.size() || !slots[h - 1].chunk) return nullptr;
        return &slots[h - 1];
    }

    AudioBuffer addSlot(Chunk chunk) {
        if (freeChannels.empty()) {
            int want = channelCount + 1;
            if (Mix_AllocateChannels(want) != want) return 0;
            freeChannels.push_back(channelCount);
            channelCount = want;
        }
        Slot s;
        s.chunk = std::move(chunk);
        s.channel = freeChannels.back();
        freeChannels.pop_back();
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].chunk) {
                slots[i] = std::move(s);
                return AudioBuffer(i + 1);
            }
        slots.push_back(std::move(s));
        return AudioBuffer(slots.size());
    }

    // The simple player converts each resource once and keeps it for the run.
    Mix_Chunk* simpleClip(uint32_t resource) {
        auto it = simpleClips.find(resource);
        if (it != simpleClips.end()) return it->second;
        Mix_Chunk* c = nullptr;
        Resource r = findResource("WAVE", resource);
        if (r.found) {
            SDL_RWops* rw = SDL_RWFromConstMem(r.bytes.data(), int(r.bytes.size()));
            c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
            if (!c)
                std::fprintf(stderr, "zorvik: WAVE %u cannot be played: %s\n", resource,
                             Mix_GetError());
        }
        simpleClips[resource] = c;  // a clip that failed is not tried again
        return c;
    }

    int rate = kRate;
    Uint16 format = AUDIO_S16SYS;
    int outChannels = 2;
    int channelCount = 0;
    bool ready = false;
    std::vector<Slot> slots;  // handle = index + 1
    std::vector<int> freeChannels;
    std::map<uint32_t, Mix_Chunk*> simpleClips;
};

}  // namespace

Audio* createAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "zorvik: no audio device (%s); the game runs without sound\n",
                     SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kChunkFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) !=
        0) {
        std::fprintf(stderr, "zorvik: no audio device (%s); the game runs without sound\n",
                     Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return new SdlAudio();
}

}  // namespace platform::sdl

}  // namespace zorvik
