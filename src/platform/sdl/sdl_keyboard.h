#pragma once
// Keys latched from SDL's key events as they enter the queue, so a key pressed and
// released between two reads is still reported once, whoever takes the events.
#include <array>

#include "platform/controls.h"
#include "platform/keyboard.h"

union SDL_Event;

namespace zorvik {

namespace platform::sdl {

class SdlKeyboard : public Keyboard {
public:
    SdlKeyboard();
    ~SdlKeyboard() override;
    int16_t asyncKeyState(int key) override;
    void setControls(const Controls& controls) override { state.setControls(controls); }
    const Controls* controls() const override { return &state.current(); }
    void beginKeyCapture() override;
    int capturedKey() override;
    PadButton capturedPadButton() override;
    void endKeyCapture() override { capturing = false; }

    // Feeds one event (the event watch does this); public for the tests.
    void observe(const SDL_Event& event);

private:
    void stick(int axis, int value);

    ControlState state;
    bool capturing = false;
    int captured = 0;
    PadButton capturedPad = PadButton::None;
    int stickX = 0, stickY = 0;  // -1, 0 or 1 past the dead zone
};

// The pad button of an SDL game-controller button; None for the others.
PadButton padButtonFor(int sdlButton);

// The virtual key of an SDL key code; 0 for keys the program has no code for.
int virtualKeyFor(int sdlKeycode);

}  // namespace platform::sdl

}  // namespace zorvik
