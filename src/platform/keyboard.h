#pragma once
#include <cstdint>

#include "platform/controls.h"

namespace zorvik {

namespace platform {

// Virtual key codes, with the values desktop programs have always used for them.
namespace vk {
constexpr int Return = 0x0D;
constexpr int Space = 0x20;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int F1 = 0x70;
constexpr int Pause = 0x13;
constexpr int Escape = 0x1B;
constexpr int Digit0 = 0x30;
constexpr int Numpad0 = 0x60;
constexpr int Add = 0x6B;       // keypad +
constexpr int Subtract = 0x6D;  // keypad -
constexpr int F12 = 0x7B;
constexpr int Plus = 0xBB;   // the =/+ key
constexpr int Minus = 0xBD;  // the -/_ key
}  // namespace vk

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Non-zero when the key is down now (bit 15 set) or was pressed since the previous
    // call for that key (bit 0 set); the call clears the "pressed since" record.
    virtual int16_t asyncKeyState(int key) = 0;
    // Which physical key and pad button stand for each action the game reads; a backend
    // without them reads the keys as they are.
    virtual void setControls(const Controls&) {}
    virtual const Controls* controls() const { return nullptr; }
    // The next key to go down from now on, for the controls dialog: 0 while none has.
    virtual void beginKeyCapture() {}
    virtual int capturedKey() { return 0; }
    virtual PadButton capturedPadButton() { return PadButton::None; }
    virtual void endKeyCapture() {}
};

}  // namespace platform

}  // namespace zorvik
