// The desktop program's passes timed one by one while a game is played: tick, drawing and
// presenting, on the SDL backend. Only passes that ran a tick count, so the scheduler's
// sleep (the wait for the next tick) is left out, as the page leaves it to the browser.
//   zorvik_bench_web_pass [seconds]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/game_loop.h"
#include "game/bar_game.h"
#include "platform/sdl/sdl_services.h"
#include "shell/commands.h"
#include "shell/entry.h"
#include "ui/main_window.h"

using namespace zorvik;

namespace {

void key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    e.key.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
    SDL_PushEvent(&e);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!platform::sdl::installServices()) return 1;
    startProgram();
    std::vector<double> ms;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The same keys as the page's benchmark: start, then walk the tables serving.
    const SDL_Keycode walk[] = {SDLK_DOWN, SDLK_SPACE, SDLK_DOWN, SDLK_SPACE,
                                SDLK_UP,   SDLK_UP,    SDLK_SPACE};
    uint32_t pass = 0;
    size_t next = 0;
    while (!mainWindow->isQuitting() && std::chrono::steady_clock::now() < end) {
        if (pass == 30) key(SDLK_SPACE, true);
        if (pass == 32) key(SDLK_SPACE, false);
        if (pass > 60 && pass % 20 == 0) key(walk[next % 7], true);
        if (pass > 60 && pass % 20 == 2) key(walk[next++ % 7], false);
        const auto t0 = std::chrono::steady_clock::now();
        runPass();
        const auto t1 = std::chrono::steady_clock::now();
        if (game->ticksLastPass > 0)
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++pass;
    }
    endProgram();
    platform::sdl::shutdownServices();
    if (ms.empty()) return 1;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
    };
    std::printf(
        "desktop (SDL) pass with a tick: %zu passes, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
        ms.size(), at(0.5), at(0.99), ms.back());
    return 0;
}
