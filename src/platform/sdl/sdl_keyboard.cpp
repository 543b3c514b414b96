#include "platform/sdl/sdl_keyboard.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if ZORVIK_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
// Xlib's None would hide PadButton::None.
#undef None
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
            case vk::Pause: return XK_Pause;
            default:
                if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
                if (key >= '0' && key <= '9') return XK_0 + (key - '0');
                return NoSymbol;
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
        case SDLK_PAUSE: return vk::Pause;
        case SDLK_EQUALS:
        case SDLK_PLUS: return vk::Plus;
        case SDLK_MINUS: return vk::Minus;
        case SDLK_KP_PLUS: return vk::Add;
        case SDLK_KP_MINUS: return vk::Subtract;
        case SDLK_KP_0: return vk::Numpad0;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 0x11;
        case SDLK_LALT:
        case SDLK_RALT: return 0x12;
        default: return 0;
    }
}

PadButton padButtonFor(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return PadButton::None;
    }
}

SdlKeyboard::SdlKeyboard() { SDL_AddEventWatch(watch, this); }

SdlKeyboard::~SdlKeyboard() { SDL_DelEventWatch(watch, this); }

void SdlKeyboard::beginKeyCapture() {
    capturing = true;
    captured = 0;
    capturedPad = PadButton::None;
}

int SdlKeyboard::capturedKey() {
    const int k = captured;
    if (k) capturing = false;
    captured = 0;
    return k;
}

PadButton SdlKeyboard::capturedPadButton() {
    const PadButton b = capturedPad;
    if (b != PadButton::None) capturing = false;
    capturedPad = PadButton::None;
    return b;
}

void SdlKeyboard::stick(int axis, int value) {
    // A dead zone with some hysteresis, so a stick resting near the edge does not chatter.
    constexpr int kOn = 16000, kOff = 12000;
    int& dir = axis == SDL_CONTROLLER_AXIS_LEFTX ? stickX : stickY;
    int now = dir;
    if (value <= -kOn)
        now = -1;
    else if (value >= kOn)
        now = 1;
    else if (value > -kOff && value < kOff)
        now = 0;
    if (now == dir) return;
    dir = now;
    const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
    state.pad(x ? PadButton::StickLeft : PadButton::StickUp, now < 0);
    state.pad(x ? PadButton::StickRight : PadButton::StickDown, now > 0);
}

void SdlKeyboard::observe(const SDL_Event& e) {
    static const bool debug = std::getenv("ZORVIK_DEBUG") != nullptr;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Hot-plug: every controller that SDL's mapping database knows is opened.
            if (SDL_IsGameController(e.cdevice.which)) {
                SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
                if (debug && pad)
                    std::fprintf(stderr, "zorvik: controller \"%s\" connected\n",
                                 SDL_GameControllerName(pad));
            }
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
                SDL_GameControllerClose(pad);
            // Whatever it held is up now: a pulled cable must not leave a move held.
            state.releasePad();
            stickX = stickY = 0;
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const PadButton b = padButtonFor(e.cbutton.button);
            const bool isDown = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (capturing && isDown && b != PadButton::None) {
                capturedPad = b;
                return;
            }
            state.pad(b, isDown);
            if (debug && isDown) std::fprintf(stderr, "zorvik: pad %s down\n", padButtonName(b));
            return;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stick(e.caxis.axis, e.caxis.value);
            return;
        default: break;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    int key = virtualKeyFor(e.key.keysym.sym);
    if (key <= 0 || key > 255) return;
    if (e.type == SDL_KEYUP) {
        state.key(key, false);
        return;
    }
    // Alt+Enter switches full screen; it is not a Return for the game.
    if (key == vk::Return && (e.key.keysym.mod & KMOD_ALT)) return;
    if (capturing && !e.key.repeat) {
        // The key that is being chosen in the controls dialog does not act on anything.
        captured = key;
        return;
    }
    if (!e.key.repeat && !state.physicalDown(key) && debug)
        std::fprintf(stderr, "zorvik: key 0x%02X down\n", unsigned(key));
    state.key(key, true);
}

int16_t SdlKeyboard::asyncKeyState(int key) {
    if (key <= 0 || key > 255) return 0;
    int16_t s = state.read(key);
    if (!(s & 0x8000) && serverSaysDown(state.physicalFor(key))) s = int16_t(uint16_t(s) | 0x8000u);
    return s;
}

}  // namespace platform::sdl

}  // namespace zorvik
