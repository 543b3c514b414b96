// Installs the Windows backend.
#include "platform/win32/win32_services.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <objbase.h>

#include "platform/audio.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/win32/win32_browser.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_folders.h"
#include "platform/win32/win32_internet.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_machine_facts.h"
#include "platform/win32/win32_pictures.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_user_files.h"
#include "platform/win32/win32_window.h"

namespace zorvik {

namespace platform::win32 {

namespace {
// Alive until the process ends: program-wide objects destroyed after the entry point
// returns (the settings, the sound device) still reach them.
Services installed;
Win32Window* windowObject = nullptr;
}  // namespace

bool installServices(const Win32Options& options) {
    if (windowObject) return true;
    // DirectSound and the shell want COM on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto* keyboard = new Win32Keyboard();
    installed.clock = new Win32Clock();
    installed.keyboard = keyboard;
    windowObject = new Win32Window(keyboard);
    installed.window = windowObject;
    installed.audio = createAudio(*windowObject);
    installed.dialogs = createDialogs(*windowObject);
    installed.registry = new Win32Registry(options.machineKeys);
    // Without a folder to keep them in, the player's files live for this run only.
    installed.userData = new Win32UserData(appDataFolder());
    installed.shell = new Win32Shell();
    installed.internet = createWinInet();
    installed.system = new Win32System();
    installed.pictures = new Win32Pictures();
    install(installed);
    return true;
}

void shutdownServices() {
    // Only the window goes now; the rest is still reachable from objects destroyed later.
    if (windowObject) windowObject->destroy();
}

Win32Window* installedWindow() { return windowObject; }

}  // namespace platform::win32

}  // namespace zorvik
