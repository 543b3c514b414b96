// The termination signals as a flag that the window and the dialogs poll.
#include "platform/sdl/sdl_signals.h"

#include <signal.h>

namespace zorvik::platform::sdl {

namespace {
volatile sig_atomic_t terminating = 0;

extern "C" void onTermination(int) { terminating = 1; }
}  // namespace

void installTerminationHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onTermination;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool terminationRequested() { return terminating != 0; }

}  // namespace zorvik::platform::sdl
