#pragma once
// Factories of the Windows backend's capabilities, and the call that installs them all.
#include <string>
#include <vector>

namespace zorvik {

namespace platform {
class Audio;
class Dialogs;
}  // namespace platform

namespace platform::win32 {
class Win32Window;

struct Win32Options {
    // Registry keys (paths below the machine root) that belong to the whole machine.
    std::vector<std::string> machineKeys;
};

// Installs every capability: clock, keyboard, window, audio, dialogs, registry, the
// player's files, browser, HTTP, machine facts and screenshots.
bool installServices(const Win32Options& options);
void shutdownServices();

// Never null: without a DirectSound device only the simple player is offered.
Audio* createAudio(Win32Window& window);
Dialogs* createDialogs(Win32Window& window);

// The window installed by installServices (null before), for measurements.
Win32Window* installedWindow();
}  // namespace platform::win32

}  // namespace zorvik
