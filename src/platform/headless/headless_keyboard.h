#pragma once
// Scripted keys with the latch of a real keyboard: a key pressed and released between two
// reads is still reported once.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/keyboard.h"

namespace zorvik {

namespace platform::headless {

class HeadlessKeyboard : public Keyboard {
public:
    int16_t asyncKeyState(int key) override;

    void press(int key);    // goes down (and latches)
    void release(int key);  // goes up; a latched press stays until it is read
    void tap(int key) {
        press(key);
        release(key);
    }
    void releaseAll();
    bool isDown(int key) const { return valid(key) && down[size_t(key)]; }
    uint32_t reads(int key) const { return valid(key) ? readCount[size_t(key)] : 0; }

private:
    static bool valid(int key) { return key >= 0 && key < 256; }
    std::array<bool, 256> down{};
    std::array<bool, 256> latched{};
    std::array<uint32_t, 256> readCount{};
};

}  // namespace platform::headless

}  // namespace zorvik
