// The latch behind asyncKeyState: down now, or pressed since the previous read of the key.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/headless/headless_keyboard.h"
#include "platform/keyboard.h"
#include "platform/sdl/sdl_keyboard.h"

using namespace zorvik;

namespace {

using platform::headless::HeadlessKeyboard;
namespace vk = platform::vk;

// Checks key states as the game polls them, first on the headless keyboard and then on the SDL
// one. In a polled value the top bit says the key is down now and the lowest bit says it was
// pressed since the previous read. Reading uses up the lowest bit, so the order and number of
// asyncKeyState calls are part of what is tested. The SDL tests feed hand-made events to observe
// and then poll, so they need no window or real controller.
constexpr int16_t kDown = int16_t(0x8000);
constexpr int16_t kDownLatched = int16_t(0x8001);
constexpr int16_t kLatched = 1;

// One scenario: between runs once before each read, and the length of reads sets how many reads
// are made.
struct LatchCase {
    const char* name;
    std::function<void(HeadlessKeyboard&)> between;  // what happens before each read
    std::vector<int16_t> reads;
};

TEST(HeadlessKeyboard, LatchesLikeTheDesktop) {
    const LatchCase cases[] = {
        {"untouched", [](HeadlessKeyboard&) {}, {0, 0}},
        {"tap between reads is seen once",
         [n = 0](HeadlessKeyboard& k) mutable {
             // n lives in the mutable lambda and survives from call to call, so the tap happens
             // before the first read only. That read returns 1 and uses up the latch; the second
             // returns 0.
             if (n++ == 0) k.tap(vk::Space);
         },
         {kLatched, 0}},
        {"held: latched once, then down",
         [n = 0](HeadlessKeyboard& k) mutable {
             // The key is never released, so the reads give 0x8001 once and 0x8000 from then on.
             if (n++ == 0) k.press(vk::Space);
         },
         {kDownLatched, kDown, kDown}},
        {"auto-repeat does not latch again",
         [](HeadlessKeyboard& k) { k.press(vk::Space); },
         {kDownLatched, kDown}},
        {"released after a read",
         [n = 0](HeadlessKeyboard& k) mutable {
             // n is raised only after both tests, so a single call cannot press and release: call
             // 0 presses, call 1 releases.
             if (n == 0) k.press(vk::Space);
             if (n == 1) k.release(vk::Space);
             ++n;
         },
         {kDownLatched, 0}},
        {"two taps between reads count once",
         [n = 0](HeadlessKeyboard& k) mutable {
             // The latch is one bit and not a counter, so two taps still read as 1 and then 0.
             if (n++ == 0) {
                 k.tap(vk::Space);
                 k.tap(vk::Space);
             }
         },
         {kLatched, 0}},
    };
    for (const LatchCase& c : cases) {
        HeadlessKeyboard k;
        // The copy has its own n, starting from the table's value, so running a case leaves the
        // table unchanged.
        auto between = c.between;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            between(k);
            EXPECT_EQ(k.asyncKeyState(vk::Space), c.reads[i]) << c.name << ", read " << i;
        }
    }
}

TEST(HeadlessKeyboard, KeysAreIndependentAndBadCodesReadZero) {
    HeadlessKeyboard k;
    k.tap(vk::Left);
    EXPECT_EQ(k.asyncKeyState(vk::Right), 0);
    EXPECT_EQ(k.asyncKeyState(vk::Left), kLatched);
    // -1 and 256 lie just outside the range of one-byte key codes, 0 to 255, and read as a key
    // that is up.
    EXPECT_EQ(k.asyncKeyState(-1), 0);
    EXPECT_EQ(k.asyncKeyState(256), 0);
    k.press(1000);  // ignored, not out of bounds
}

// Builds a key event with type and state in agreement. The scancode stays zero, so the key can be
// recognised only by its sym.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

TEST(SdlKeyboard, LatchesFromKeyEvents) {
    platform::sdl::SdlKeyboard k;
    // Down and up before the poll: one press.
    k.observe(key(SDL_KEYDOWN, SDLK_SPACE));
    k.observe(key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_EQ(k.asyncKeyState(vk::Space), kLatched);
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);

    // Held with auto-repeat: latched once.
    k.observe(key(SDL_KEYDOWN, SDLK_LEFT));
    // This repeat comes before the first read and the next one after it. The first read still
    // shows the latch of the real press, while the second shows only that the key is down.
    k.observe(key(SDL_KEYDOWN, SDLK_LEFT, true));
    EXPECT_EQ(k.asyncKeyState(vk::Left), kDownLatched);
    k.observe(key(SDL_KEYDOWN, SDLK_LEFT, true));
    EXPECT_EQ(k.asyncKeyState(vk::Left), kDown);

    // The keypad's Enter is Return too; Alt+Enter is the full-screen switch, not a key.
    k.observe(key(SDL_KEYDOWN, SDLK_KP_ENTER));
    EXPECT_EQ(k.asyncKeyState(vk::Return), kDownLatched);
    // The read above has used up Return's latch and this release clears its down state, so the
    // zero after Alt+Enter can only mean that the combination was ignored.
    k.observe(key(SDL_KEYUP, SDLK_KP_ENTER));
    k.observe(key(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_LALT));
    EXPECT_EQ(k.asyncKeyState(vk::Return), 0);

    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_F1), vk::F1);
    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_a), 'A');
    // Zero is the answer for a key that has no virtual code.
    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_PRINTSCREEN), 0);
}

SDL_Event padButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event stick(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// SDL's controller events reach the game as the keyboard's key states, latch included.
TEST(SdlKeyboard, ControllerEventsAreTheGamesKeys) {
    platform::sdl::SdlKeyboard k;
    k.observe(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    k.observe(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
    EXPECT_EQ(k.asyncKeyState(vk::Space), kLatched);  // pressed and let go between polls
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);
    k.observe(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START));
    EXPECT_EQ(k.asyncKeyState(vk::Return), kDownLatched);  // start ...
    // One button drives two keys with separate latches, so reading Return has not used up the
    // latch of Pause.
    EXPECT_EQ(k.asyncKeyState(vk::Pause), kDownLatched);   // ... and pause
    k.observe(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START));
    k.observe(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_BACK));
    EXPECT_EQ(k.asyncKeyState(vk::F1), kDownLatched);
    k.observe(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_BACK));
    k.observe(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_EQ(k.asyncKeyState(vk::Up), kDownLatched);
    // The stick: past the dead zone it is a press, held while it stays out; the keyboard's
    // own Left held at the same time does not latch again.
    k.observe(stick(SDL_CONTROLLER_AXIS_LEFTX, -20000));
    EXPECT_EQ(k.asyncKeyState(vk::Left), kDownLatched);
    k.observe(stick(SDL_CONTROLLER_AXIS_LEFTX, -14000));  // inside the hysteresis: still held
    k.observe(key(SDL_KEYDOWN, SDLK_LEFT));
    // The stick's latch was used up by the read at -20000, and Left was still held when the
    // keyboard pressed it too, so only the down bit remains.
    EXPECT_EQ(k.asyncKeyState(vk::Left), kDown);
    k.observe(key(SDL_KEYUP, SDLK_LEFT));
    // The keyboard has already let go of Left, so centring the stick removes the last thing
    // holding it.
    k.observe(stick(SDL_CONTROLLER_AXIS_LEFTX, 0));
    EXPECT_EQ(k.asyncKeyState(vk::Left), 0);
    k.observe(stick(SDL_CONTROLLER_AXIS_LEFTY, 30000));
    // SDL's vertical axis grows downwards, so a positive value is Down.
    EXPECT_EQ(k.asyncKeyState(vk::Down), kDownLatched);
    // Pulling the cable lets everything go.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // The button and stick events above left their device id at zero, so this id matches none of
    // them; the held keys are expected to be released all the same.
    removed.cdevice.which = 12345;
    k.observe(removed);
    EXPECT_EQ(k.asyncKeyState(vk::Down), 0);
    EXPECT_EQ(k.asyncKeyState(vk::Up), 0);
}

TEST(SdlKeyboard, RemappedKeysAndTheCaptureForTheControlsDialog) {
    platform::sdl::SdlKeyboard k;
    platform::Controls c = platform::Controls::defaults();
    std::string error;
    // The game goes on polling Space for Fire. After the remap the physical X sets Space, and the
    // physical Space no longer does.
    ASSERT_TRUE(c.setKey(platform::Action::Fire, 'X', error));
    k.setControls(c);
    k.observe(key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);
    k.observe(key(SDL_KEYDOWN, SDLK_x));
    EXPECT_EQ(k.asyncKeyState(vk::Space), kDownLatched);
    k.observe(key(SDL_KEYUP, SDLK_x));
    // A key pressed while the dialog waits for one is taken, and acts on nothing.
    k.beginKeyCapture();
    k.observe(key(SDL_KEYDOWN, SDLK_x));
    // X is still bound to Fire, so without the capture this press would have shown up as Space.
    EXPECT_EQ(k.asyncKeyState(vk::Space), 0);
    EXPECT_EQ(k.capturedKey(), 'X');
    // Reading the captured key clears it, and zero means that none is waiting.
    EXPECT_EQ(k.capturedKey(), 0);  // taken once
    k.beginKeyCapture();
    k.observe(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y));
    // The same capture accepts a controller button, which is reported by its own getter.
    EXPECT_EQ(k.capturedPadButton(), platform::PadButton::Y);
    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_PAUSE), vk::Pause);
    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_EQUALS), vk::Plus);
    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_KP_MINUS), vk::Subtract);
}

}  // namespace
