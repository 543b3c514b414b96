// The keyboard's controls and the game controllers on the Windows backend. No controller
// is plugged into the machines that run these, so the controller tests read a stand-in for
// XInput; the real library (or its absence) is read once, to see that it gives nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>

#include "platform/keyboard.h"
#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_window.h"

namespace zorvik {

namespace {

using platform::PadButton;
namespace vk = platform::vk;
using platform::win32::PadReport;
using platform::win32::Win32Keyboard;

constexpr int16_t kDown = int16_t(0x8000);
constexpr int16_t kDownLatched = int16_t(0x8001);
constexpr DWORD kNotConnected = 1167;

// What each slot of the stand-in reports; unplugged unless `plugged`.
struct FakePads {
    std::array<bool, 4> plugged{};
    std::array<PadReport, 4> report{};
};
FakePads pads;
DWORD WINAPI readFake(DWORD slot, PadReport* out) {
    if (slot >= 4 || !pads.plugged[slot]) return kNotConnected;
    *out = pads.report[slot];
    return 0;
}

TEST(Win32Pads, EveryButtonBitHasThePadButtonOfItsPlace) {
    const struct {
        WORD bit;
        PadButton button;
    } cases[] = {
        {0x0001, PadButton::DpadUp},
        {0x0002, PadButton::DpadDown},
        {0x0004, PadButton::DpadLeft},
        {0x0008, PadButton::DpadRight},
        {0x0010, PadButton::Start},
        {0x0020, PadButton::Back},
        {0x0040, PadButton::None},
        {0x0080, PadButton::None},  // the sticks pressed in
        {0x0100, PadButton::LeftShoulder},
        {0x0200, PadButton::RightShoulder},
        {0x0400, PadButton::None},
        {0x1000, PadButton::A},
        {0x2000, PadButton::B},
        {0x4000, PadButton::X},
        {0x8000, PadButton::Y},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::win32::padButtonForBit(c.bit), c.button) << std::hex << c.bit;
}

TEST(Win32Pads, TheStickHasADeadZoneWithHysteresis) {
    const struct {
        int before, value, after;
    } cases[] = {
        {0, 0, 0},       {0, 15999, 0},  {0, 16000, 1},   {0, -16000, -1}, {0, 32767, 1},
        {0, -32768, -1}, {1, 14000, 1},  {1, 12000, 1},   {1, 11999, 0},   {-1, -12000, -1},
        {-1, -11999, 0}, {0, -14000, 0}, {1, -16000, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::win32::stickDirection(c.before, c.value), c.after)
            << c.before << " then " << c.value;
}

TEST(Win32Pads, ButtonsAndStickMoveTheGameAndAPulledControllerLetsGo) {
    pads = {};
    Win32Keyboard k(readFake);
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);
    // Plugged into the second slot, holding A.
    pads.plugged[1] = true;
    pads.report[1].buttons = 0x1000;
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Space), kDownLatched);
    EXPECT_EQ(k.asyncKeyState(vk::Space), kDown);
    // A second controller holds A too; the first letting go leaves it down.
    pads.plugged[3] = true;
    pads.report[3].buttons = 0x1000;
    k.pollPads();
    pads.report[1].buttons = 0;
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Space), kDown);
    pads.report[3].buttons = 0;
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);
    // The stick: up is positive on it, and up for the game.
    pads.report[1].leftY = 20000;
    pads.report[1].leftX = -30000;
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Up), kDownLatched);
    EXPECT_EQ(k.asyncKeyState(vk::Left), kDownLatched);
    EXPECT_EQ(k.asyncKeyState(vk::Down), 0);
    pads.report[1].leftX = -14000;    // inside the hysteresis: still held
    pads.report[1].buttons = 0x0008;  // and the d-pad right
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Left), kDown);
    EXPECT_EQ(k.asyncKeyState(vk::Right), kDownLatched);
    // Pulling the cable lets everything go.
    pads.plugged[1] = false;
    k.pollPads();
    for (int key : {vk::Up, vk::Left, vk::Right, vk::Space})
        EXPECT_EQ(k.asyncKeyState(key), 0) << key;
    // Plugged in again, it is read again.
    pads.plugged[1] = true;
    pads.report[1] = {};
    pads.report[1].buttons = 0x0020;
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::F1), kDownLatched);
}

TEST(Win32Pads, RemappedButtonsAndTheCaptureForTheControlsDialog) {
    pads = {};
    Win32Keyboard k(readFake);
    platform::Controls c = platform::Controls::defaults();
    std::string error;
    ASSERT_TRUE(c.setPad(platform::Action::Fire, PadButton::Y, error)) << error;
    k.setControls(c);
    pads.plugged[0] = true;
    pads.report[0].buttons = 0x1000;  // A does nothing now
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);
    pads.report[0].buttons = 0x8000;
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Space), kDownLatched);
    pads.report[0].buttons = 0;
    k.pollPads();
    // The button pressed while the dialog waits is taken, and acts on nothing, nor does
    // its release.
    k.beginKeyCapture();
    pads.report[0].buttons = 0x8000;
    k.pollPads();
    EXPECT_EQ(k.capturedPadButton(), PadButton::Y);
    EXPECT_EQ(k.capturedPadButton(), PadButton::None);  // taken once
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);
    pads.report[0].buttons = 0;
    k.pollPads();
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);
}

TEST(Win32Pads, WithoutAControllerThereIsNoPadInput) {
    // The system's XInput if it has one (Wine has), nothing otherwise: either way no pad.
    Win32Keyboard k;
    k.pollPads();
    for (int key : {vk::Left, vk::Right, vk::Up, vk::Down, vk::Space, vk::Return, vk::F1})
        EXPECT_EQ(k.asyncKeyState(key), 0) << key;
    k.beginKeyCapture();
    EXPECT_EQ(k.capturedPadButton(), PadButton::None);
    k.endKeyCapture();
}

// Through the window's own message pump, as the game reads it.
class Win32KeyMessages : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WindowOptions o;
        o.title = "keys";
        o.clientWidth = 100;
        o.clientHeight = 100;
        ASSERT_TRUE(window.create(o));
        drain();
    }
    void drain() {
        platform::WindowEvent e;
        while (window.pollEvent(e)) {}
        window.present(nullptr, 0, 0, 0, 0);  // ends the pass
    }
    void post(UINT message, WPARAM key) {
        const LPARAM up = (1L << 30) | (1L << 31);
        PostMessageW(window.handle(), message, key, message == WM_KEYUP ? up : 0);
    }
    Win32Keyboard keyboard{nullptr};
    platform::win32::Win32Window window{&keyboard};
};

TEST_F(Win32KeyMessages, ARemappedKeyMovesAndTheOldOneDoesNot) {
    platform::Controls c = platform::Controls::defaults();
    std::string error;
    ASSERT_TRUE(c.setKey(platform::Action::Left, 'A', error)) << error;
    keyboard.setControls(c);
    post(WM_KEYDOWN, VK_LEFT);
    drain();
    EXPECT_EQ(keyboard.asyncKeyState(vk::Left), 0) << "the arrow is no longer the move";
    post(WM_KEYUP, VK_LEFT);
    post(WM_KEYDOWN, 'A');
    drain();
    EXPECT_EQ(keyboard.asyncKeyState(vk::Left), kDownLatched);
    post(WM_KEYUP, 'A');
    drain();
    EXPECT_EQ(keyboard.asyncKeyState(vk::Left), 0);
    // A key held when the window loses the focus gets its key-up elsewhere.
    post(WM_KEYDOWN, 'A');
    drain();
    EXPECT_EQ(keyboard.asyncKeyState(vk::Left), kDownLatched);
    SendMessageW(window.handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(keyboard.asyncKeyState(vk::Left), 0);
}

TEST_F(Win32KeyMessages, TheCapturedKeyActsOnNothing) {
    keyboard.beginKeyCapture();
    post(WM_KEYDOWN, VK_SPACE);
    drain();
    EXPECT_EQ(keyboard.capturedKey(), VK_SPACE);
    EXPECT_EQ(keyboard.capturedKey(), 0);  // taken once
    EXPECT_EQ(keyboard.asyncKeyState(vk::Space), 0);
    post(WM_KEYUP, VK_SPACE);
    post(WM_KEYDOWN, VK_SPACE);
    drain();
    EXPECT_EQ(keyboard.asyncKeyState(vk::Space), kDownLatched) << "the capture is over";
}

}  // namespace

}  // namespace zorvik
