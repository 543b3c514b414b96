// The services registry: the one set of capability objects the game calls through.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace zorvik {

namespace platform {

namespace {
Services installed;

// A missing capability is a wiring fault of the program, not a run-time condition: stop
// with a clear message instead of dereferencing null somewhere deep in the game.
template <typename T>
T& require(T* p, const char* what) {
    if (!p) {
        std::fprintf(stderr, "zorvik: no %s installed in the platform layer\n", what);
        std::abort();
    }
    return *p;
}
}  // namespace

void install(const Services& s) { installed = s; }
const Services& services() { return installed; }

Clock& clock() { return require(installed.clock, "clock"); }
Keyboard& keyboard() { return require(installed.keyboard, "keyboard"); }
Window& window() { return require(installed.window, "window"); }
Audio* audio() { return installed.audio; }
Dialogs& dialogs() { return require(installed.dialogs, "dialogs"); }
Registry& registry() { return require(installed.registry, "registry"); }
UserData* userData() { return installed.userData; }
Shell& shell() { return require(installed.shell, "shell"); }
InternetLibrary& internet() { return require(installed.internet, "internet library"); }
System& system() { return require(installed.system, "system"); }

}  // namespace platform

}  // namespace zorvik
