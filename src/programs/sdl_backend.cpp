// The desktop program on the SDL backend.
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_services.h"
#include "programs/desktop_backend.h"

namespace zorvik::programs {

bool startBackend() {
    if (platform::sdl::installServices()) return true;
    // A driver asked for by name has been reported as such; with a display at hand a
    // desktop session would not help.
    auto set = [](const char* v) {
        const char* value = std::getenv(v);
        return value && *value;
    };
    if (set("SDL_VIDEODRIVER") && (set("DISPLAY") || set("WAYLAND_DISPLAY"))) return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr,
                 "zorvik: no display to open the window on (DISPLAY=%s, WAYLAND_DISPLAY=%s).\n"
                 "zorvik: start it from a desktop session, or under Xvfb for a machine "
                 "without a screen.\n",
                 display ? display : "unset", wayland ? wayland : "unset");
    return false;
}

void stopBackend() { platform::sdl::shutdownServices(); }

}  // namespace zorvik::programs
