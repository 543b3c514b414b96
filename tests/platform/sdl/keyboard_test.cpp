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

constexpr int16_t kDown = int16_t(0x8000);
constexpr int16_t kDownLatched = int16_t(0x8001);
constexpr int16_t kLatched = 1;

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
             if (n++ == 0) k.tap(vk::Space);
         },
         {kLatched, 0}},
        {"held: latched once, then down",
         [n = 0](HeadlessKeyboard& k) mutable {
             if (n++ == 0) k.press(vk::Space);
         },
         {kDownLatched, kDown, kDown}},
        {"auto-repeat does not latch again",
         [](HeadlessKeyboard& k) { k.press(vk::Space); },
         {kDownLatched, kDown}},
        {"released after a read",
         [n = 0](HeadlessKeyboard& k) mutable {
             if (n == 0) k.press(vk::Space);
             if (n == 1) k.release(vk::Space);
             ++n;
         },
         {kDownLatched, 0}},
        {"two taps between reads count once",
         [n = 0](HeadlessKeyboard& k) mutable {
             if (n++ == 0) {
                 k.tap(vk::Space);
                 k.tap(vk::Space);
             }
         },
         {kLatched, 0}},
    };
    for (const LatchCase& c : cases) {
        HeadlessKeyboard k;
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
    EXPECT_EQ(k.asyncKeyState(-1), 0);
    EXPECT_EQ(k.asyncKeyState(256), 0);
    k.press(1000);  // ignored, not out of bounds
}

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
    k.observe(key(SDL_KEYDOWN, SDLK_LEFT, true));
    EXPECT_EQ(k.asyncKeyState(vk::Left), kDownLatched);
    k.observe(key(SDL_KEYDOWN, SDLK_LEFT, true));
    EXPECT_EQ(k.asyncKeyState(vk::Left), kDown);

    // The keypad's Enter is Return too; Alt+Enter is the full-screen switch, not a key.
    k.observe(key(SDL_KEYDOWN, SDLK_KP_ENTER));
    EXPECT_EQ(k.asyncKeyState(vk::Return), kDownLatched);
    k.observe(key(SDL_KEYUP, SDLK_KP_ENTER));
    k.observe(key(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_LALT));
    EXPECT_EQ(k.asyncKeyState(vk::Return), 0);

    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_F1), vk::F1);
    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_a), 'A');
    EXPECT_EQ(platform::sdl::virtualKeyFor(SDLK_PRINTSCREEN), 0);
}

}  // namespace
