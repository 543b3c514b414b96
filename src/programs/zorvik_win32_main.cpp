// The Windows program: the game on the native Windows backend.
#include <windows.h>

#include "platform/win32/win32_services.h"
#include "shell/entry.h"

using namespace zorvik;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    platform::win32::Win32Options options;
    // The computer's identity is the machine's; the play time and last login are the user's.
    options.machineKeys = {"SOFTWARE\\tolvo\\ComputerID"};
    if (!platform::win32::installServices(options)) {
        MessageBoxW(nullptr, L"The game cannot start on this computer.", L"Zorvik",
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    int result = zorvikMain();
    platform::win32::shutdownServices();
    return result;
}
