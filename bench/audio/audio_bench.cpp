// How long a play takes to be heard, and what a play call costs.
//
//   BM_PlayToFirstSample: from SoundEffect::play() to the mixer's output stage first seeing
//     the clip's samples (SDL_mixer's post-mix hook), on whatever output SDL opens
//     (SDL_AUDIODRIVER=dummy when there is no device; it is paced like a device).
//   BM_PlayCall*: one call, effect not yet sounding: our SoundEffect::play over the SDL
//     backend (our own mix) beside a bare Mix_PlayChannel, with the heap allocations made during it.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_services.h"
#include "sound/sound_effect.h"

using namespace zorvik;

// Counting allocations made on this thread while `countAllocations` is set. The audio thread
// has its own flag (thread-local), so its work is never counted.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
static thread_local bool countAllocations = false;
static std::atomic<long> allocations{0};
extern "C" void* malloc(size_t n) {
    if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
    if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
    if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

namespace {

std::unique_ptr<platform::Audio> audio;
std::atomic<bool> heard{false};
std::atomic<uint64_t> heardAt{0};

// A second of a loud square wave, 8-bit mono 11025 Hz like the game's clips.
std::vector<uint8_t> waveFile() {
    std::vector<uint8_t> samples(11025);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 25) % 2 ? 230 : 26;
    auto put32 = [](std::vector<uint8_t>& v, uint32_t n) {
        for (int b = 0; b < 4; ++b) v.push_back(uint8_t(n >> (8 * b)));
    };
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
    put32(w, uint32_t(4 + 24 + 8 + samples.size()));
    for (char c : std::string("WAVEfmt ")) w.push_back(uint8_t(c));
    put32(w, 16);
    const uint8_t fmt[16] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0};
    w.insert(w.end(), fmt, fmt + 16);
    for (char c : std::string("data")) w.push_back(uint8_t(c));
    put32(w, uint32_t(samples.size()));
    w.insert(w.end(), samples.begin(), samples.end());
    return w;
}
const std::vector<uint8_t> clip = waveFile();

void postMix(void*, Uint8* stream, int len) {
    if (heard.load(std::memory_order_acquire)) return;
    for (int i = 0; i < len; ++i)
        if (stream[i] != 0) {
            heardAt.store(SDL_GetPerformanceCounter(), std::memory_order_relaxed);
            heard.store(true, std::memory_order_release);
            return;
        }
}

bool openAudio() {
    if (audio) return true;
    SDL_SetMainReady();
    audio.reset(platform::sdl::createAudio());
    if (!audio) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio.reset(platform::sdl::createAudio());
    }
    if (!audio) return false;
    platform::Services s;
    s.audio = audio.get();
    platform::install(s);
    soundDevice.create(nullptr);
    Mix_SetPostMix(postMix, nullptr);
    // SDL_mixer's own channels, for the bare call to compare with; the game mixes its own.
    Mix_AllocateChannels(40);
    return soundDevice.ready;
}

void quiet(SoundEffect& e) {
    e.stop();
    // Let a few mixer periods pass so that nothing of the last play is still in the pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    heard.store(false, std::memory_order_release);
}

void BM_PlayToFirstSample(benchmark::State& state) {
    if (!openAudio()) return state.SkipWithError("no audio output");
    SoundEffect e;
    if (!e.loadWave(1, clip)) return state.SkipWithError("clip did not load");
    const double tick = double(SDL_GetPerformanceFrequency());
    double worst = 0, total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        quiet(e);
        state.ResumeTiming();
        uint64_t t0 = SDL_GetPerformanceCounter();
        e.play();
        while (!heard.load(std::memory_order_acquire)) std::this_thread::yield();
        double ms = double(heardAt.load() - t0) * 1000.0 / tick;
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
        total += ms;
        ++n;
    }
    state.counters["mean_ms"] = total / double(n);
    state.counters["worst_ms"] = worst;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    state.counters["mixer_rate"] = rate;
    state.counters["mixer_period_ms"] = 512.0 * 1000.0 / rate;
    state.SetLabel(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// One play call on an effect whose duplicates are quiet, so every call starts a channel.
void BM_PlayCallSoundEffect(benchmark::State& state) {
    if (!openAudio()) return state.SkipWithError("no audio output");
    SoundEffect e;
    if (!e.loadWave(1, clip)) return state.SkipWithError("clip did not load");
    e.volume = -300;  // the cached volume and pan reach the mixer only when they change
    e.pan = 500;
    // The first play with a pan off centre has SDL_mixer set up its panning stage for the
    // channel, once; the game's clips play centred and never do.
    long first = allocations.load();
    countAllocations = true;
    e.play();
    countAllocations = false;
    state.counters["allocations_first_play"] = double(allocations.load() - first);
    e.stop();
    long made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.stop();
        state.ResumeTiming();
        long before = allocations.load();
        countAllocations = true;
        e.play();
        countAllocations = false;
        made += allocations.load() - before;
    }
    state.counters["allocations_per_play"] = double(made) / double(state.iterations());
    e.stop();
}
BENCHMARK(BM_PlayCallSoundEffect)->Iterations(20000);

void BM_PlayCallMixerAlone(benchmark::State& state) {
    if (!openAudio()) return state.SkipWithError("no audio output");
    platform::PcmFormat f{1, 1, 11025, 11025, 1, 8};
    platform::AudioBuffer b = audio->createBuffer(f, clip.data() + 44, uint32_t(clip.size() - 44));
    // The same chunk played straight on a free channel, the cheapest a play can be.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(clip.data() + 44), 4096);
    const int channel = 39;
    long made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mix_HaltChannel(channel);
        state.ResumeTiming();
        long before = allocations.load();
        countAllocations = true;
        Mix_PlayChannel(channel, chunk, 0);
        countAllocations = false;
        made += allocations.load() - before;
    }
    state.counters["allocations_per_play"] = double(made) / double(state.iterations());
    Mix_HaltChannel(channel);
    Mix_FreeChunk(chunk);
    audio->releaseBuffer(b);
}
BENCHMARK(BM_PlayCallMixerAlone)->Iterations(20000);

// Load-time work: converting one second of a game-like clip to the mixer's format.
void BM_CreateBuffer(benchmark::State& state) {
    if (!openAudio()) return state.SkipWithError("no audio output");
    platform::PcmFormat f{1, 1, 11025, 11025, 1, 8};
    for (auto _ : state) {
        platform::AudioBuffer b =
            audio->createBuffer(f, clip.data() + 44, uint32_t(clip.size() - 44));
        benchmark::DoNotOptimize(b);
        audio->releaseBuffer(b);
    }
}
BENCHMARK(BM_CreateBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
