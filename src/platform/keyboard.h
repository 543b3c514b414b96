#pragma once
#include <cstdint>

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
}  // namespace vk

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Non-zero when the key is down now (bit 15 set) or was pressed since the previous
    // call for that key (bit 0 set); the call clears the "pressed since" record.
    virtual int16_t asyncKeyState(int key) = 0;
};

}  // namespace platform

}  // namespace zorvik
