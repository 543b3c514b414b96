#include "platform/sdl/sdl_keyboard.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace platform::sdl {

namespace {
int watch(void* self, SDL_Event* event) {
    static_cast<SdlKeyboard*>(self)->observe(*event);
    return 0;
}
}  // namespace

int virtualKeyFor(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return vk::F1 + (k - SDLK_F1);
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::Return;
    case SDLK_SPACE: return vk::Space;
    case SDLK_LEFT: return vk::Left;
    case SDLK_UP: return vk::Up;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_DOWN: return vk::Down;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    default: return 0;
    }
}

SdlKeyboard::SdlKeyboard() { SDL_AddEventWatch(watch, this); }

SdlKeyboard::~SdlKeyboard() { SDL_DelEventWatch(watch, this); }

void SdlKeyboard::observe(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    int key = virtualKeyFor(e.key.keysym.sym);
    if (key <= 0 || key > 255) return;
    if (e.type == SDL_KEYUP) {
        down[size_t(key)] = false;
        return;
    }
    // Alt+Enter switches full screen; it is not a Return for the game.
    if (key == vk::Return && (e.key.keysym.mod & KMOD_ALT)) return;
    if (!e.key.repeat && !down[size_t(key)]) {
        latched[size_t(key)] = true;
        static const bool debug = std::getenv("ZORVIK_DEBUG") != nullptr;
        if (debug) std::fprintf(stderr, "zorvik: key 0x%02X down\n", unsigned(key));
    }
    down[size_t(key)] = true;
}

int16_t SdlKeyboard::asyncKeyState(int key) {
    if (key <= 0 || key > 255) return 0;
    size_t k = size_t(key);
    uint16_t state = (down[k] ? 0x8000u : 0u) | (latched[k] ? 1u : 0u);
    latched[k] = false;
    return int16_t(state);
}

}  // namespace platform::sdl
