// The Windows program: the game on the native Windows backend. A windowed program
// (linked for the GUI subsystem, so no console opens); mingw-w64's start-up calls main.
#include <cstdio>

#include "platform/win32/win32_services.h"
#include "shell/command_line.h"
#include "shell/entry.h"

using namespace zorvik;

int main(int argc, char** argv) {
    if (const int status = readCommandLine(argc, argv); status >= 0) return status;
    platform::win32::Win32Options options;
    // The computer's identity is the machine's; the play time and last login are the user's.
    options.machineKeys = {"SOFTWARE\\tolvo\\ComputerID"};
    if (!platform::win32::installServices(options)) {
        std::fprintf(stderr, "zorvik: the Windows services could not be started\n");
        return 1;
    }
    int result = zorvikMain();
    platform::win32::shutdownServices();
    return result;
}
