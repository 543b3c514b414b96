#pragma once
// Keys latched from SDL's key events as they enter the queue, so a key pressed and
// released between two reads is still reported once, whoever takes the events.
#include <array>

#include "platform/keyboard.h"

union SDL_Event;

namespace zorvik {

namespace platform::sdl {

class SdlKeyboard : public Keyboard {
public:
    SdlKeyboard();
    ~SdlKeyboard() override;
    int16_t asyncKeyState(int key) override;

    // Feeds one event (the event watch does this); public for the tests.
    void observe(const SDL_Event& event);

private:
    std::array<bool, 256> down{};
    std::array<bool, 256> latched{};
};

// The virtual key of an SDL key code; 0 for keys the program has no code for.
int virtualKeyFor(int sdlKeycode);

}  // namespace platform::sdl

}  // namespace zorvik
