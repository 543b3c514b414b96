#pragma once
// Keys and game controllers latched from the page's events as they arrive, with the same
// controls and latch as the desktop: a key pressed and released between two reads is still
// reported once.
#include "platform/controls.h"
#include "platform/keyboard.h"

namespace zorvik {

namespace platform::web {

class WebKeyboard : public Keyboard {
public:
    int16_t asyncKeyState(int key) override;
    void setControls(const Controls& c) override { state.setControls(c); }
    const Controls* controls() const override { return &state.current(); }
    void beginKeyCapture() override;
    int capturedKey() override;
    PadButton capturedPadButton() override;
    void endKeyCapture() override { capturing = false; }

    // From the page: a key's virtual code going down or up, a pad button.
    void key(int virtualKey, bool down, bool repeat);
    void pad(PadButton button, bool down);
    void releasePad() { state.releasePad(); }
    // The page lost the focus: the keys held then will never be seen going up.
    void releaseAll() { state.releaseAll(); }

private:
    ControlState state;
    bool capturing = false;
    int captured = 0;
    PadButton capturedPad = PadButton::None;
};

// The keyboard the page's events reach (installed by installServices).
WebKeyboard* pageKeyboard();

}  // namespace platform::web

}  // namespace zorvik
