// The desktop program on the native Windows backend. A windowed program (linked for the GUI
// subsystem, so no console opens); mingw-w64's start-up calls main.
#include <cstdio>

#include "platform/win32/win32_services.h"
#include "programs/desktop_backend.h"

namespace zorvik::programs {

bool startBackend() {
    platform::win32::Win32Options options;
    // The computer's identity is the machine's; the play time and last login are the user's.
    options.machineKeys = {"SOFTWARE\\tolvo\\ComputerID"};
    if (!platform::win32::installServices(options)) {
        std::fprintf(stderr, "zorvik: the Windows services could not be started\n");
        return false;
    }
    return true;
}

void stopBackend() { platform::win32::shutdownServices(); }

}  // namespace zorvik::programs
