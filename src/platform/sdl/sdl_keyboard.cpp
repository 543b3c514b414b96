#include "platform/sdl/sdl_keyboard.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if ZORVIK_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace zorvik {

namespace platform::sdl {

namespace {
int watch(void* self, SDL_Event* event) {
    static_cast<SdlKeyboard*>(self)->observe(*event);
    return 0;
}

#if ZORVIK_HAVE_X11
// The X server knows which keys are down whichever window has the focus, and before our
// window exists; key events only tell the focused window, and a key held since the program
// started only reaches it with the first auto-repeat. Asking the server keeps "down now"
// true to the keyboard, so the start-up wait for Return and F1 work as they should.
class ServerKeyState {
public:
    ~ServerKeyState() {
        if (display) XCloseDisplay(display);
    }
    bool down(int key) {
        KeySym sym = symFor(key);
        if (sym == NoSymbol || !connect()) return false;
        uint32_t now = SDL_GetTicks();
        if (!fresh || now - readAt >= 2) {  // one round trip per couple of milliseconds
            XQueryKeymap(display, keys);
            readAt = now;
            fresh = true;
        }
        KeyCode code = XKeysymToKeycode(display, sym);
        return code != 0 && (keys[code >> 3] & (1 << (code & 7))) != 0;
    }

private:
    static KeySym symFor(int key) {
        switch (key) {
            case vk::Return: return XK_Return;
            case vk::Space: return XK_space;
            case vk::Left: return XK_Left;
            case vk::Up: return XK_Up;
            case vk::Right: return XK_Right;
            case vk::Down: return XK_Down;
            case vk::F1: return XK_F1;
            default: return NoSymbol;
        }
    }
    bool connect() {
        if (display) return true;
        if (gaveUp) return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver) return false;  // video not started yet: ask again later
        if (std::strcmp(driver, "x11") == 0) display = XOpenDisplay(nullptr);
        gaveUp = display == nullptr;
        return display != nullptr;
    }
    Display* display = nullptr;
    bool gaveUp = false;
    bool fresh = false;
    uint32_t readAt = 0;
    char keys[32] = {};
};

ServerKeyState& serverKeys() {
    static ServerKeyState state;
    return state;
}
bool serverSaysDown(int key) { return serverKeys().down(key); }
#else
bool serverSaysDown(int) { return false; }
#endif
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
    const bool now = down[k] || serverSaysDown(key);
    uint16_t state = (now ? 0x8000u : 0u) | (latched[k] ? 1u : 0u);
    latched[k] = false;
    return int16_t(state);
}

}  // namespace platform::sdl

}  // namespace zorvik
