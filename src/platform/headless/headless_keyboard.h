#pragma once
// Scripted keys and game-controller buttons with the latch of a real keyboard: a key
// pressed and released between two reads is still reported once. Both go through the
// player's controls, as on the desktop.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/controls.h"
#include "platform/keyboard.h"

namespace zorvik {

namespace platform::headless {

class HeadlessKeyboard : public Keyboard {
public:
    int16_t asyncKeyState(int key) override;
    void setControls(const Controls& controls) override { state.setControls(controls); }
    const Controls* controls() const override { return &state.current(); }

    void press(int key);    // goes down (and latches)
    void release(int key);  // goes up; a latched press stays until it is read
    void tap(int key) {
        press(key);
        release(key);
    }
    // A controller's button (or stick direction) going down and up.
    void padPress(PadButton button) { state.pad(button, true); }
    void padRelease(PadButton button) { state.pad(button, false); }
    void releaseAll();
    bool isDown(int key) const { return valid(key) && state.physicalDown(key); }
    uint32_t reads(int key) const { return valid(key) ? readCount[size_t(key)] : 0; }

private:
    static bool valid(int key) { return key >= 0 && key < 256; }
    ControlState state;
    std::array<uint32_t, 256> readCount{};
};

}  // namespace platform::headless

}  // namespace zorvik
