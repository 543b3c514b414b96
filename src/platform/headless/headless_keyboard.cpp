/*
 * Drops key codes outside 0 to 255 and passes the rest to the control state, which answers the
 * reads. Captures are served from two queues that the caller fills beforehand.
 */
#include "platform/headless/headless_keyboard.h"

namespace zorvik {

namespace platform::headless {

int16_t HeadlessKeyboard::asyncKeyState(int key) {
    if (!valid(key)) return 0;
    ++readCount[size_t(key)];
    return state.read(key);
}

void HeadlessKeyboard::press(int key) {
    if (valid(key)) state.key(key, true);  // auto-repeat does not latch again
}

void HeadlessKeyboard::release(int key) {
    if (valid(key)) state.key(key, false);
}

void HeadlessKeyboard::releaseAll() { state.releaseAll(); }

int HeadlessKeyboard::capturedKey() {
    if (!capturing || captureKeys.empty()) return 0;
    // One capture yields one answer: the next queued key waits for another beginKeyCapture. With
    // an empty queue the capture stays open.
    capturing = false;
    const int k = captureKeys.front();
    captureKeys.pop_front();
    return k;
}

PadButton HeadlessKeyboard::capturedPadButton() {
    if (!capturing || capturePads.empty()) return PadButton::None;
    capturing = false;
    const PadButton b = capturePads.front();
    capturePads.pop_front();
    return b;
}

}  // namespace platform::headless

}  // namespace zorvik
