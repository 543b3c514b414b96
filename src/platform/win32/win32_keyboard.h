#pragma once
// GetAsyncKeyState, with the key-down messages the window's pump sees latched beside it:
// the "pressed since the last call" bit of the system call is not kept by every Windows
// (nor by every Wine), and a tap shorter than a game tick would otherwise be lost.
#include <array>

#include "platform/keyboard.h"

namespace zorvik {

namespace platform::win32 {

class Win32Keyboard : public Keyboard {
public:
    int16_t asyncKeyState(int key) override;
    // A key-down message for `key` (repeats excluded) was taken from the queue.
    void pressed(int key);

private:
    std::array<bool, 256> latched{};
};

}  // namespace platform::win32

}  // namespace zorvik
