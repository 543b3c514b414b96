// The whole program left idle on its title screen for a while: CPU time (all threads)
// against wall time in the same run, and the peak resident memory.
//   zorvik_bench_spine_idle [seconds]       (renderer: ZORVIK_RENDERER=software|accelerated)
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sdl_services.h"
#include "platform/sdl/sdl_window.h"
#include "shell/entry.h"

using namespace zorvik;

namespace {

// Runs as an SDL timer callback, off the main thread, so it only queues the quit event. Returning
// 0 cancels the timer, which makes it fire once.
Uint32 pushQuit(Uint32, void*) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

// User and system time summed over the process's threads. Whole seconds and microseconds are added
// apart and joined last: 1.7 s user and 0.6 s system give 1 + 1300000 / 1e6 = 2.3.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The field is passed with its colon, since the number is parsed right after it: atol skips the
// blanks and stops before the unit. Gives -1 when no line starts with the field.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!platform::sdl::installServices()) return 1;
    SDL_InitSubSystem(SDL_INIT_TIMER);

    // Start-up is not idle: measure from the first second of running on.
    struct Mark {
        double cpu = 0;
        std::chrono::steady_clock::time_point wall;
    };
    // Static, so that the captureless lambda below can reach it: SDL takes a plain function
    // pointer.
    static Mark start;
    SDL_AddTimer(
        1000,
        [](Uint32, void*) -> Uint32 {
            start.cpu = cpuSeconds();
            start.wall = std::chrono::steady_clock::now();
            return 0;
        },
        nullptr);
    // The extra 1000 ms matches the delay of the mark: the default 10 s queues the quit at 11000
    // ms, about 10 s after it.
    SDL_AddTimer(Uint32(1000 + seconds * 1000), pushQuit, nullptr);

    zorvikMain();

    double cpu = cpuSeconds() - start.cpu;
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start.wall).count();
    auto* window = static_cast<platform::sdl::SdlWindow*>(platform::services().window);
    const char* asked = std::getenv("ZORVIK_RENDERER");
    std::printf(
        "idle: asked %s, renderer %s, %.2f s wall, %.3f s CPU = %.2f %% of one core, peak RSS %ld "
        "kB\n",
        asked ? asked : "automatic", window ? window->rendererName() : "?", wall, cpu,
        100.0 * cpu / wall, statusKb("VmHWM:"));
    platform::sdl::shutdownServices();
    return 0;
}
