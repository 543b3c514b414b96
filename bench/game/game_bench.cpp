// Play ticks, whole passes, allocations per tick and start-up, on the real game with the
// headless backend.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/input.h"
#include "engine/scene.h"
#include "game/bar_game.h"
#include "game/game_rig.h"
#include "graphics/image.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_services.h"
#include "platform/headless/headless_window.h"
#include "shell/headless/headless_session.h"

using namespace zorvik;

extern char** environ;

// Every allocation of the program is counted, so a benchmark can report how many a
// stretch of ticks made.
namespace {
std::atomic<uint64_t> allocations{0};
}
// The replacements pair malloc with free throughout; GCC cannot see that across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// A game in its play scene, kept there: when a round ends it starts a new one outside
// the timing.
struct PlayBench {
    explicit PlayBench(int32_t startLevel) {
        backend = &platform::headless::installServices();
        backend->clock->set(777);
        backend->audio->events.reserve(1u << 22);
        screenImage.resize(400, 300);
        game = std::make_unique<BarGame>(&appState);
        rig = std::make_unique<GameRig>(*game);
        level = startLevel;
        restart();
    }
    void restart() {
        GameScenes& scenes = rig->scenes();
        scenes.levelCounter->set(level);
        scenes.warningsCounter->set(3);
        rig->newRound();
        game->current = &scenes.playScene;
        game->requestedScene = &scenes.playScene;
        scenes.playScene.enter();
        scenes.playScene.onHold = false;
        backend->audio->clearEvents();
    }
    // One tick as the loop runs it, less the keyboard: the scene's tick, then the game's.
    void tick() {
        rig->scenes().playScene.tick();
        game->update();
    }
    bool needsRestart() const {
        return game->currentScene() != game->requestedScene || game->scenes().playScene.onHold ||
               rig->state().roundOver || backend->audio->events.size() > (1u << 21);
    }

    platform::headless::Backend* backend;
    std::unique_ptr<BarGame> game;
    std::unique_ptr<GameRig> rig;
    int32_t level = 1;
};

void playTick(benchmark::State& state) {
    PlayBench bench(int32_t(state.range(0)));
    uint64_t ticks = 0, restarts = 0;
    const uint64_t guestsBefore = bench.game->view().guestsCreated;
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        bench.tick();
        allocs += allocations.load(std::memory_order_relaxed) - before;
        ++ticks;
        if (bench.needsRestart()) {
            state.PauseTiming();
            // The round's end and the next round's set-up are not ticks of play.
            bench.restart();
            ++restarts;
            state.ResumeTiming();
        }
    }
    const double guests = double(bench.game->view().guestsCreated - guestsBefore);
    state.counters["allocs_per_tick"] = double(allocs) / double(ticks);
    state.counters["guests_per_tick"] = guests / double(ticks);
    state.counters["allocs_per_guest"] = guests > 0 ? double(allocs) / guests : 0.0;
    state.counters["restarts"] = double(restarts);
}
BENCHMARK(playTick)->Arg(1)->Arg(10)->Arg(11)->Arg(15)->Unit(benchmark::kMicrosecond);

// A play tick with its drawing pass: what one pass of the loop costs on a fast machine.
void playTickAndDraw(benchmark::State& state) {
    PlayBench bench(int32_t(state.range(0)));
    for (auto _ : state) {
        bench.tick();
        screenImage.setPalette(bench.rig->scenes().playScene.palette.entries);
        bench.rig->scenes().playScene.draw();
        if (bench.needsRestart()) {
            state.PauseTiming();
            bench.restart();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(playTickAndDraw)->Arg(1)->Arg(11)->Unit(benchmark::kMicrosecond);

// Start-up inside the process: services, shell start-up, window, text table, the game
// with all its assets, and the first pass, which presents the title.
void startupInProcess(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessSession session(1);
        session.pass();
        benchmark::DoNotOptimize(session.backend().window->presentCount);
        state.PauseTiming();
        session.shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(startupInProcess)->Unit(benchmark::kMillisecond)->Iterations(20);

#ifdef ZORVIK_HEADLESS_PROGRAM
// From process start to exit after the first presented title frame: a whole
// zorvik-headless run of one tick (its exit adds a little on top of the start-up).
void startupProcess(benchmark::State& state) {
    for (auto _ : state) {
        const char* argv[] = {
            ZORVIK_HEADLESS_PROGRAM, "--ticks", "1", "--out", "/dev/null", nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("cannot start zorvik-headless");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(startupProcess)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
