// The desktop program: the game on the SDL backend.
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_services.h"
#include "shell/command_line.h"
#include "shell/entry.h"

using namespace zorvik;

int main(int argc, char** argv) {
    if (const int status = readCommandLine(argc, argv); status >= 0) return status;
    if (!platform::sdl::installServices()) {
        // A driver asked for by name has been reported as such; with a display at hand a
        // desktop session would not help.
        auto set = [](const char* v) {
            const char* value = std::getenv(v);
            return value && *value;
        };
        if (set("SDL_VIDEODRIVER") && (set("DISPLAY") || set("WAYLAND_DISPLAY"))) return 1;
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr,
                     "zorvik: no display to open the window on (DISPLAY=%s, WAYLAND_DISPLAY=%s).\n"
                     "zorvik: start it from a desktop session, or under Xvfb for a machine "
                     "without a screen.\n",
                     display ? display : "unset", wayland ? wayland : "unset");
        return 1;
    }
    int result = zorvikMain();
    platform::sdl::shutdownServices();
    return result;
}
