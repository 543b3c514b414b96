#include "platform/win32/win32_keyboard.h"

#include <windows.h>

namespace zorvik {

namespace platform::win32 {

int16_t Win32Keyboard::asyncKeyState(int key) {
    if (key <= 0 || key > 255) return 0;
    const uint16_t system = uint16_t(GetAsyncKeyState(key));
    const size_t k = size_t(key);
    uint16_t state = uint16_t((system & 0x8000u) | ((system & 1u) || latched[k] ? 1u : 0u));
    latched[k] = false;
    return int16_t(state);
}

void Win32Keyboard::pressed(int key) {
    if (key > 0 && key <= 255) latched[size_t(key)] = true;
}

}  // namespace platform::win32

}  // namespace zorvik
