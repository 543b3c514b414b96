#pragma once
// The player's controls: which key and which game-controller button stand for each action
// the game reads, and the key states that follow from them. The game reads the same
// virtual keys as ever (keyboard.h); the controls decide which physical key or pad button
// makes each of them go down.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik {

namespace platform {

enum class PadButton : uint8_t {
    None,
    A,  // the south face button
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    // The left stick pushed past its dead zone: always the four moves, whatever the d-pad does.
    StickUp,
    StickDown,
    StickLeft,
    StickRight,
    Count
};
constexpr size_t kPadButtons = size_t(PadButton::Count);

enum class Action : uint8_t { Left, Right, Up, Down, Fire, Start, NewGame, Pause, Count };
constexpr size_t kActions = size_t(Action::Count);

// The virtual key the program reads for the action.
int actionKey(Action action);
// The text-table key of the action's name ("[ctl_left]").
const char* actionTextKey(Action action);
// Short names for the dialog and the settings file; "" for None, null for unknown.
const char* padButtonName(PadButton button);
PadButton padButtonByName(std::string_view name);
// A key's name as the player knows it ("Left", "Space", "P", "F1"); "?" when it has none.
std::string keyName(int key);

struct Controls {
    std::array<int, kActions> keys{};
    std::array<PadButton, kActions> pad{};

    static Controls defaults();
    // False, with a message the player can act on, when the key is not allowed or another
    // action has it already; the controls are then unchanged.
    bool setKey(Action action, int key, std::string& error);
    bool setPad(Action action, PadButton button, std::string& error);

    // "left=25:DpadLeft right=27:DpadRight ..." (keys in hex), for the settings.
    std::string encode() const;
    // Reads what `encode` wrote; false (and `out` unchanged) on anything else, so a damaged
    // value falls back to the defaults rather than to half a mapping.
    static bool decode(std::string_view text, Controls& out);
    bool operator==(const Controls&) const = default;
};

// Key states built from physical key and pad events, read through the controls with the
// latch of a real keyboard: non-zero when down now (bit 15) or pressed since the previous
// read of that virtual key (bit 0). Keys that stand for no action read as themselves.
class ControlState {
public:
    ControlState() : controls(Controls::defaults()) {}
    void setControls(const Controls& c);
    const Controls& current() const { return controls; }

    void key(int physical, bool down);
    void pad(PadButton button, bool down);
    void releasePad();  // the controller went away
    void releaseAll();
    int16_t read(int key);
    bool down(int key) const;
    bool physicalDown(int physical) const;
    // The physical key that makes `key` go down (itself unless an action has another).
    int physicalFor(int key) const;

private:
    int actionOf(int key) const;  // index of the action read as `key`, or -1
    bool actionDown(size_t action) const;

    Controls controls;
    std::array<bool, 256> keyDown{};
    std::array<bool, kPadButtons> padDown{};
    std::array<bool, 256> latched{};  // by the virtual key that is read
};

}  // namespace platform

}  // namespace zorvik
