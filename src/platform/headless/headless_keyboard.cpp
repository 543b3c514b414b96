#include "platform/headless/headless_keyboard.h"

namespace zorvik {

namespace platform::headless {

int16_t HeadlessKeyboard::asyncKeyState(int key) {
    if (!valid(key)) return 0;
    size_t k = size_t(key);
    ++readCount[k];
    uint16_t state = (down[k] ? 0x8000u : 0u) | (latched[k] ? 1u : 0u);
    latched[k] = false;
    return int16_t(state);
}

void HeadlessKeyboard::press(int key) {
    if (!valid(key)) return;
    if (!down[size_t(key)]) latched[size_t(key)] = true;  // auto-repeat does not latch again
    down[size_t(key)] = true;
}

void HeadlessKeyboard::release(int key) {
    if (valid(key)) down[size_t(key)] = false;
}

void HeadlessKeyboard::releaseAll() { down.fill(false); }

}  // namespace platform::headless

}  // namespace zorvik
