#pragma once
// The keyboard and the game controllers on the Windows API. Keys come from the key
// messages the window's pump takes (so the player's controls can remap them, and a tap
// shorter than a game tick is still latched), with GetAsyncKeyState beside them for keys
// held before the window had the focus. Controllers are read through XInput, loaded at run
// time: a machine without it simply has no controller.
#include <array>
#include <cstdint>

#include <windows.h>

#include "platform/controls.h"
#include "platform/keyboard.h"

namespace zorvik {

namespace platform::win32 {

// What XInput reports of one controller, laid out as the library fills it in.
struct PadReport {
    DWORD packet;
    WORD buttons;
    BYTE leftTrigger;
    BYTE rightTrigger;
    SHORT leftX, leftY, rightX, rightY;
};
// XInputGetState: 0 when the slot has a controller, ERROR_DEVICE_NOT_CONNECTED otherwise.
using PadReader = DWORD(WINAPI*)(DWORD slot, PadReport* report);
constexpr DWORD kPadSlots = 4;

// The pad button of one XInput button bit; None for the bits the program does not use.
PadButton padButtonForBit(WORD bit);
// The stick's direction on one axis (-1, 0, 1; negative is left or up) after `value`, given
// the direction before: a dead zone with some hysteresis, so a stick resting near the
// edge does not chatter.
int stickDirection(int before, int value);

class Win32Keyboard : public Keyboard {
public:
    // Loads XInput if the system has it.
    Win32Keyboard();
    // Reads controllers through `reader` (null: none), for the tests.
    explicit Win32Keyboard(PadReader reader) : readPad(reader) {}

    int16_t asyncKeyState(int key) override;
    void setControls(const Controls& controls) override { state.setControls(controls); }
    const Controls* controls() const override { return &state.current(); }
    void beginKeyCapture() override;
    int capturedKey() override;
    PadButton capturedPadButton() override;
    void endKeyCapture() override { capturing = false; }

    // A key message taken from the queue (repeats included: they keep the key down).
    void keyMessage(int key, bool down, bool repeat);
    // The window lost the focus: its key-up messages go elsewhere now.
    void focusLost() { state.releaseAll(); }
    // Reads every slot now. asyncKeyState reads the controllers at most once per clock tick,
    // and the empty slots about once a second.
    void pollPads();

private:
    struct Slot {
        bool connected = false;
        WORD buttons = 0;
        WORD swallowed = 0;          // taken by the controls dialog: its release acts on nothing
        int stickX = 0, stickY = 0;  // -1, 0 or 1 past the dead zone
    };
    void readSlot(DWORD index, Slot& slot);
    void releaseSlot(Slot& slot);
    void readSlots(bool emptyToo);
    void moveStick(int& direction, int now, PadButton negative, PadButton positive);
    void padChange(PadButton button, bool down);
    void pollIfDue();

    ControlState state;
    PadReader readPad = nullptr;
    std::array<Slot, kPadSlots> slots{};
    // How many presses of each pad button are held across the slots: two controllers
    // holding the same button must both let go before it is up.
    std::array<uint8_t, kPadButtons> padHeld{};
    ULONGLONG polledAt = 0, emptySlotsAt = 0;
    bool polled = false;
    bool capturing = false;
    int captured = 0;
    PadButton capturedPad = PadButton::None;
};

}  // namespace platform::win32

}  // namespace zorvik
