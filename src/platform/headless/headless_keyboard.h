#pragma once
// Scripted keys and game-controller buttons with the latch of a real keyboard: a key
// pressed and released between two reads is still reported once. Both go through the
// player's controls, as on the desktop.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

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
    // The controls dialog's "press a key": the next capture takes these, in order.
    void beginKeyCapture() override { capturing = true; }
    void endKeyCapture() override { capturing = false; }
    int capturedKey() override;
    PadButton capturedPadButton() override;
    void queueCapture(int key) { captureKeys.push_back(key); }
    void queueCapture(PadButton b) { capturePads.push_back(b); }
    bool isDown(int key) const { return valid(key) && state.physicalDown(key); }
    uint32_t reads(int key) const { return valid(key) ? readCount[size_t(key)] : 0; }

private:
    static bool valid(int key) { return key >= 0 && key < 256; }
    ControlState state;
    bool capturing = false;
    std::deque<int> captureKeys;
    std::deque<PadButton> capturePads;
    std::array<uint32_t, 256> readCount{};
};

}  // namespace platform::headless

}  // namespace zorvik
