// Installs the Windows backend.
#include "platform/win32/win32_services.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <objbase.h>

#include "platform/audio.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_online.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_window.h"

namespace zorvik {

namespace platform::win32 {

namespace {
// Alive until the process ends: program-wide objects destroyed after the entry point
// returns (the settings, the sound device) still reach them.
Win32Clock* clockObject = nullptr;
Win32Keyboard* keyboardObject = nullptr;
Win32Window* windowObject = nullptr;
Audio* audioObject = nullptr;
Dialogs* dialogsObject = nullptr;
Win32Registry* registryObject = nullptr;
Win32UserData* userDataObject = nullptr;
Win32Shell* shellObject = nullptr;
InternetLibrary* internetObject = nullptr;
Win32System* systemObject = nullptr;
Win32Pictures* picturesObject = nullptr;
}  // namespace

bool installServices(const Win32Options& options) {
    if (windowObject) return true;
    // DirectSound and the shell want COM on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    clockObject = new Win32Clock();
    keyboardObject = new Win32Keyboard();
    windowObject = new Win32Window(keyboardObject);
    audioObject = createAudio(*windowObject);
    dialogsObject = createDialogs(*windowObject);
    registryObject = new Win32Registry(options.machineKeys);
    // Without a folder to keep them in, the player's files live for this run only.
    userDataObject = new Win32UserData(appDataFolder());
    shellObject = new Win32Shell();
    internetObject = createWinInet();
    systemObject = new Win32System();
    picturesObject = new Win32Pictures();

    Services s;
    s.clock = clockObject;
    s.keyboard = keyboardObject;
    s.window = windowObject;
    s.audio = audioObject;
    s.dialogs = dialogsObject;
    s.registry = registryObject;
    s.userData = userDataObject;
    s.shell = shellObject;
    s.internet = internetObject;
    s.system = systemObject;
    s.pictures = picturesObject;
    install(s);
    return true;
}

void shutdownServices() {
    // Only the window goes now; the rest is still reachable from objects destroyed later.
    if (windowObject) windowObject->destroy();
}

Win32Window* installedWindow() { return windowObject; }

}  // namespace platform::win32

}  // namespace zorvik
