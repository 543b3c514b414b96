// Time of one present of a 400 × 300 frame through the SDL window, per renderer: a frame
// that changed (upload, draw, show) and one that did not (the comparison that skips it).
// Runs on $DISPLAY, or on SDL's dummy driver when there is none. Reports the median and
// the 99th percentile of single calls besides Google Benchmark's mean.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_window.h"
#include "platform/window.h"

using namespace zorvik;

namespace {

using platform::sdl::RendererChoice;
using platform::sdl::SdlWindow;

// The static's initialiser runs once, so later benchmarks reuse the first result, failure
// included. The driver is chosen before SDL_Init because SDL reads the variable there.
bool startVideo() {
    static bool started = [] {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        return SDL_Init(SDL_INIT_VIDEO) == 0;
    }();
    return started;
}

void presentFrames(benchmark::State& state, RendererChoice choice, bool changing) {
    if (!startVideo()) {
        state.SkipWithError("no SDL video");
        return;
    }
    // Declared before the window, so it outlives it: the options hold only a pointer to the menu.
    platform::Menu menu;
    platform::parseMenuTemplate("POPUP \"Game\"\nMENUITEM \"New\" 1\nEND\n", menu);
    SdlWindow window(choice);
    platform::WindowOptions options;
    options.title = "bench";
    options.clientWidth = 532;
    options.clientHeight = 300;
    options.menuTemplate = &menu;
    if (!window.create(options)) {
        state.SkipWithError("renderer not available");
        return;
    }
    // Seven buttons in a column right of the 400-pixel picture: tops run from 2 to 254, so the
    // last ends at 296 of 300.
    for (int i = 0; i < 7; ++i) window.createButton("Button", 401, 2 + 42 * i, 130, 42, i % 2);
    std::vector<uint32_t> frame(400 * 300);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | uint32_t(i * 2654435761u);

    std::vector<double> micros;
    micros.reserve(100000);
    uint32_t n = 0;
    // Shown once before timing, so that the unchanged case has an equal frame to compare with from
    // its first iteration.
    window.present(frame.data(), 400, 300, 0, 0);
    for (auto _ : state) {
        // One pixel differs per frame; the XOR flips its colour bits and keeps alpha. As 977
        // shares no factor with 120000, the steps spread over the whole frame: n = 123 gives
        // 120171, which lands on pixel 171.
        if (changing) frame[(n++ * 977) % frame.size()] ^= 0x00FFFFFFu;
        auto t0 = std::chrono::steady_clock::now();
        window.present(frame.data(), 400, 300, 0, 0);
        auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Outside t0 to t1, so it counts in Google Benchmark's mean but not in the median or
        // percentile.
        SDL_PumpEvents();
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        // Indexes into the sorted calls: 1000 samples read entries 500 and 990. Both stay below
        // the size for any non-empty list.
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    }
    state.SetLabel(window.rendererName());
}

void BM_PresentChanged_Software(benchmark::State& s) {
    presentFrames(s, RendererChoice::Software, true);
}
void BM_PresentChanged_Accelerated(benchmark::State& s) {
    presentFrames(s, RendererChoice::Accelerated, true);
}
void BM_PresentUnchanged_Software(benchmark::State& s) {
    presentFrames(s, RendererChoice::Software, false);
}
void BM_PresentUnchanged_Accelerated(benchmark::State& s) {
    presentFrames(s, RendererChoice::Accelerated, false);
}

// To reach MinTime the library may call the function several times with growing iteration counts,
// each with a new window and an empty sample list.
BENCHMARK(BM_PresentChanged_Software)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PresentChanged_Accelerated)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_PresentUnchanged_Software)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PresentUnchanged_Accelerated)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
