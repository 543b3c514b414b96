/*
 * Routes the page's key and pad events either into the latched control state, which the game
 * polls, or into a capture slot while a control is being chosen. beginKeyCapture() empties both
 * slots, and reading a filled slot ends the capture.
 */
#include "platform/web/web_keyboard.h"

#include <emscripten/emscripten.h>

namespace zorvik {

namespace platform::web {

int16_t WebKeyboard::asyncKeyState(int key) {
    if (key <= 0 || key > 255) return 0;
    return state.read(key);
}

void WebKeyboard::beginKeyCapture() {
    capturing = true;
    captured = 0;
    capturedPad = PadButton::None;
}

// Zero means no key yet and leaves the capture running, so this can be polled.
int WebKeyboard::capturedKey() {
    const int k = captured;
    if (k) capturing = false;
    captured = 0;
    return k;
}

PadButton WebKeyboard::capturedPadButton() {
    const PadButton b = capturedPad;
    if (b != PadButton::None) capturing = false;
    capturedPad = PadButton::None;
    return b;
}

void WebKeyboard::key(int k, bool down, bool repeat) {
    if (k <= 0 || k > 255) return;
    // Auto-repeat of a key already held is not taken as the choice. Releases still reach the
    // state, so a key held since before the capture does not stay down.
    if (down && capturing && !repeat) {
        // The key being chosen in the controls dialog does not act on anything.
        captured = k;
        return;
    }
    state.key(k, down);
}

void WebKeyboard::pad(PadButton b, bool down) {
    if (b == PadButton::None) return;
    if (capturing && down) {
        capturedPad = b;
        return;
    }
    state.pad(b, down);
}

}  // namespace platform::web

}  // namespace zorvik

// What the page calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE void zorvik_web_key(int key, int down, int repeat) {
    if (auto* k = zorvik::platform::web::pageKeyboard()) k->key(key, down != 0, repeat != 0);
}

EMSCRIPTEN_KEEPALIVE void zorvik_web_pad(int button, int down) {
    using zorvik::platform::PadButton;
    // Checked before the cast, so no number outside the enumeration becomes a PadButton.
    if (button <= 0 || button >= int(PadButton::Count)) return;
    if (auto* k = zorvik::platform::web::pageKeyboard()) k->pad(PadButton(button), down != 0);
}

EMSCRIPTEN_KEEPALIVE void zorvik_web_pad_release() {
    if (auto* k = zorvik::platform::web::pageKeyboard()) k->releasePad();
}

EMSCRIPTEN_KEEPALIVE void zorvik_web_release_all() {
    if (auto* k = zorvik::platform::web::pageKeyboard()) k->releaseAll();
}
}
