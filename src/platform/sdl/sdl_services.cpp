// Installs the desktop backend.
#include "platform/sdl/sdl_services.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/audio.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/posix/posix_browser.h"
#include "platform/posix/posix_internet.h"
#include "platform/posix/posix_machine_facts.h"
#include "platform/posix/posix_pictures.h"
#include "platform/posix/posix_registry.h"
#include "platform/posix/posix_user_files.h"
#include "platform/registry.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/sdl/sdl_window.h"

namespace zorvik {

namespace platform::sdl {

namespace {
// The objects stay alive until the process ends: program-wide objects that are destroyed
// after main returns (the settings, the sound device) still reach them.
Services installed;
SdlWindow* windowObject = nullptr;

RendererChoice rendererFromEnvironment() {
    const char* r = std::getenv("ZORVIK_RENDERER");
    if (!r) return RendererChoice::Automatic;
    if (std::strcmp(r, "software") == 0) return RendererChoice::Software;
    if (std::strcmp(r, "accelerated") == 0) return RendererChoice::Accelerated;
    return RendererChoice::Automatic;
}
}  // namespace

bool installServices() {
    if (windowObject) return true;
    // SDL would turn the termination signals into a quit event, which a modal dialog holds
    // back like the close box; ours end the dialog too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    installTerminationHandlers();
    // Our own handling of focus loss leaves full screen; SDL must not minimise as well.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (asked) {
            std::string known;
            for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
                if (i) known += ", ";
                known += SDL_GetVideoDriver(i);
            }
            std::fprintf(stderr,
                         "zorvik: cannot start the video driver \"%s\" named by SDL_VIDEODRIVER "
                         "(%s); unset it, or name one of: %s\n",
                         asked, SDL_GetError(), known.c_str());
        } else {
            std::fprintf(stderr, "zorvik: cannot start the video system: %s\n", SDL_GetError());
        }
        return false;
    }
    // With no display SDL falls back to drivers that show nothing; the game would then
    // run unseen. Those only when asked for by name (tests, captures).
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "zorvik: no display found (SDL could only offer \"%s\")\n", driver);
        SDL_Quit();
        return false;
    }
    installed.clock = new SdlClock();
    installed.keyboard = new SdlKeyboard();
    // After the keyboard's event watch exists, so it sees the controllers already plugged in
    // (SDL announces them as they are found). Without the subsystem the keyboard still works.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "zorvik: no game controllers: %s\n", SDL_GetError());
    windowObject = new SdlWindow(rendererFromEnvironment());
    installed.window = windowObject;
    installed.audio = createAudio();
    installed.dialogs = createDialogs(*windowObject);
    installed.registry = createFileRegistry();
    installed.userData = createUserFiles();
    installed.shell = new DesktopShell();
    installed.internet = createCurlInternet();
    installed.system = new PosixSystem();
    installed.pictures = new posix::PictureFolder();
    install(installed);
    return true;
}

void shutdownServices() {
    // Only the window goes now; everything else is still reachable from objects that are
    // destroyed after this.
    if (windowObject) windowObject->destroy();
}

}  // namespace platform::sdl

}  // namespace zorvik
