#include "platform/win32/win32_keyboard.h"

namespace zorvik {

namespace platform::win32 {

namespace {
constexpr DWORD kConnected = 0;  // ERROR_SUCCESS
// An empty slot is slow to ask on some systems; a controller plugged in is noticed within
// this many milliseconds.
constexpr ULONGLONG kEmptySlotsEvery = 1000;

PadReader loadXInput() {
    // The newest first; the oldest comes with every system that has XInput at all.
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        HMODULE library = LoadLibraryW(name);
        if (!library) continue;
        if (FARPROC f = GetProcAddress(library, "XInputGetState"))
            return reinterpret_cast<PadReader>(reinterpret_cast<void*>(f));
        FreeLibrary(library);
    }
    return nullptr;
}
}  // namespace

PadButton padButtonForBit(WORD bit) {
    switch (bit) {
        case 0x0001: return PadButton::DpadUp;
        case 0x0002: return PadButton::DpadDown;
        case 0x0004: return PadButton::DpadLeft;
        case 0x0008: return PadButton::DpadRight;
        case 0x0010: return PadButton::Start;
        case 0x0020: return PadButton::Back;
        case 0x0100: return PadButton::LeftShoulder;
        case 0x0200: return PadButton::RightShoulder;
        case 0x1000: return PadButton::A;
        case 0x2000: return PadButton::B;
        case 0x4000: return PadButton::X;
        case 0x8000: return PadButton::Y;
        default: return PadButton::None;
    }
}

int stickDirection(int before, int value) {
    constexpr int kOn = 16000, kOff = 12000;
    if (value <= -kOn) return -1;
    if (value >= kOn) return 1;
    if (value > -kOff && value < kOff) return 0;
    return before;
}

Win32Keyboard::Win32Keyboard() : readPad(loadXInput()) {}

void Win32Keyboard::keyMessage(int key, bool down, bool repeat) {
    // A repeat tells nothing new; a key held since before the focus came reads as down
    // through GetAsyncKeyState.
    if (key <= 0 || key > 255 || (down && repeat)) return;
    if (down && capturing) {
        // The key that is being chosen in the controls dialog does not act on anything.
        captured = key;
        return;
    }
    state.key(key, down);
}

void Win32Keyboard::beginKeyCapture() {
    capturing = true;
    captured = 0;
    capturedPad = PadButton::None;
}

int Win32Keyboard::capturedKey() {
    const int k = captured;
    if (k) capturing = false;
    captured = 0;
    return k;
}

PadButton Win32Keyboard::capturedPadButton() {
    pollIfDue();
    const PadButton b = capturedPad;
    if (b != PadButton::None) capturing = false;
    capturedPad = PadButton::None;
    return b;
}

void Win32Keyboard::padChange(PadButton button, bool down) {
    if (button == PadButton::None) return;
    uint8_t& held = padHeld[size_t(button)];
    if (down) {
        if (held++ == 0) state.pad(button, true);
    } else if (held > 0 && --held == 0) {
        state.pad(button, false);
    }
}

void Win32Keyboard::releaseSlot(Slot& slot) {
    // Whatever it held is up now: a pulled cable must not leave a move held.
    for (WORD bit = 1; bit != 0; bit = WORD(bit << 1))
        if ((slot.buttons & bit) && !(slot.swallowed & bit)) padChange(padButtonForBit(bit), false);
    moveStick(slot.stickX, 0, PadButton::StickLeft, PadButton::StickRight);
    moveStick(slot.stickY, 0, PadButton::StickUp, PadButton::StickDown);
    slot = Slot{};
}

void Win32Keyboard::readSlot(DWORD index, Slot& slot) {
    PadReport report{};
    if (readPad(index, &report) != kConnected) {
        if (slot.connected) releaseSlot(slot);
        return;
    }
    slot.connected = true;
    const WORD changed = WORD(report.buttons ^ slot.buttons);
    for (WORD bit = 1; bit != 0; bit = WORD(bit << 1)) {
        if (!(changed & bit)) continue;
        const bool isDown = (report.buttons & bit) != 0;
        const PadButton b = padButtonForBit(bit);
        if (isDown && capturing && b != PadButton::None) {
            capturedPad = b;
            slot.swallowed = WORD(slot.swallowed | bit);
        } else if (!isDown && (slot.swallowed & bit)) {
            slot.swallowed = WORD(slot.swallowed & ~bit);
        } else {
            padChange(b, isDown);
        }
    }
    slot.buttons = report.buttons;
    // Up is positive on this stick; negative is up for the game.
    moveStick(slot.stickX, stickDirection(slot.stickX, report.leftX), PadButton::StickLeft,
              PadButton::StickRight);
    moveStick(slot.stickY, stickDirection(slot.stickY, -int(report.leftY)), PadButton::StickUp,
              PadButton::StickDown);
}

void Win32Keyboard::moveStick(int& direction, int now, PadButton negative, PadButton positive) {
    if (now == direction) return;
    if (direction) padChange(direction < 0 ? negative : positive, false);
    if (now) padChange(now < 0 ? negative : positive, true);
    direction = now;
}

void Win32Keyboard::pollPads() { readSlots(true); }

void Win32Keyboard::readSlots(bool emptyToo) {
    if (!readPad) return;
    for (DWORD i = 0; i < kPadSlots; ++i)
        if (emptyToo || slots[i].connected) readSlot(i, slots[i]);
}

void Win32Keyboard::pollIfDue() {
    // The game reads several keys per tick; one look at the controllers serves them all.
    const ULONGLONG now = GetTickCount64();
    if (polled && now == polledAt) return;
    const bool emptyToo = !polled || now - emptySlotsAt >= kEmptySlotsEvery;
    readSlots(emptyToo);
    if (emptyToo) emptySlotsAt = now;
    polledAt = now;
    polled = true;
}

int16_t Win32Keyboard::asyncKeyState(int key) {
    if (key <= 0 || key > 255) return 0;
    pollIfDue();
    int16_t s = state.read(key);
    // A key held since before the window had the focus sent it no key-down.
    if (!(s & 0x8000) && (GetAsyncKeyState(state.physicalFor(key)) & 0x8000))
        s = int16_t(uint16_t(s) | 0x8000u);
    return s;
}

}  // namespace platform::win32

}  // namespace zorvik
