/*
 * Turns physical key and pad events into the states of the virtual keys the game reads. One table,
 * with a row per action, ties the settings name and the virtual key to the default key and button.
 * Controls holds the player's mapping, checks each change against the other actions, and has a
 * text form for the settings. ControlState keeps the raw up and down states and applies the
 * mapping when asked, so a held key follows a new mapping at once. Events set latches and read
 * clears them, so a short press between two reads is still seen once.
 */
#include "platform/controls.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/keyboard.h"

namespace zorvik {

namespace platform {

namespace {

// Rows are indexed by the value of Action, so their order must follow that enum.
struct ActionInfo {
    const char* name;  // in the settings value
    const char* textKey;
    // Differs from defaultKey for Pause alone: the program reads vk::Pause, while the player
    // presses 'P' by default.
    int key;  // the virtual key the program reads
    int defaultKey;
    PadButton defaultPad;
};
// The game's own keys stay the defaults; the pad follows the usual layout of a console
// port: d-pad moves, the south button acts, Start starts and pauses, Back begins anew.
constexpr ActionInfo kActionInfo[kActions] = {
    {"left", "[ctl_left]", vk::Left, vk::Left, PadButton::DpadLeft},
    {"right", "[ctl_right]", vk::Right, vk::Right, PadButton::DpadRight},
    {"up", "[ctl_up]", vk::Up, vk::Up, PadButton::DpadUp},
    {"down", "[ctl_down]", vk::Down, vk::Down, PadButton::DpadDown},
    {"fire", "[ctl_fire]", vk::Space, vk::Space, PadButton::A},
    {"start", "[ctl_start]", vk::Return, vk::Return, PadButton::Start},
    {"newgame", "[ctl_newgame]", vk::F1, vk::F1, PadButton::Back},
    {"pause", "[ctl_pause]", vk::Pause, 'P', PadButton::Start},
};

// Indexed by the value of PadButton. These names also go into the settings text, so renaming one
// makes a saved value that uses it fail to decode.
constexpr const char* kPadNames[kPadButtons] = {
    "",          "A",       "B",         "X",         "Y",          "Back",
    "Start",     "LB",      "RB",        "DpadUp",    "DpadDown",   "DpadLeft",
    "DpadRight", "StickUp", "StickDown", "StickLeft", "StickRight",
};

// Keys the window keeps for itself, and the one that cancels a change.
bool reservedKey(int key) {
    return key == vk::Escape || key == vk::F1 + 10 /* F11 */ || key == vk::F12 || key == 0x10 ||
           key == 0x11 || key == 0x12;  // Shift, Ctrl, Alt
}

// Start opens the game and pauses a game in progress: the two never apply at once, so
// they may share a pad button.
bool mayShare(size_t a, size_t b) {
    // Tested both ways round, because the caller passes the action being changed first, whichever
    // of the two it is.
    const size_t start = size_t(Action::Start), pause = size_t(Action::Pause);
    return (a == start && b == pause) || (a == pause && b == start);
}

}  // namespace

// Out of range gives 0, which read and down treat as no key.
int actionKey(Action a) { return a < Action::Count ? kActionInfo[size_t(a)].key : 0; }

const char* actionTextKey(Action a) {
    return a < Action::Count ? kActionInfo[size_t(a)].textKey : "";
}

const char* padButtonName(PadButton b) {
    return b < PadButton::Count ? kPadNames[size_t(b)] : nullptr;
}

PadButton padButtonByName(std::string_view name) {
    // An empty name matches the first entry and gives None; Count is the answer for an unknown
    // name.
    for (size_t i = 0; i < kPadButtons; ++i)
        if (name == kPadNames[i]) return PadButton(i);
    return PadButton::Count;
}

std::string keyName(int key) {
    // Letters and digits have their ASCII code as virtual key, so 'P' names itself.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
    char text[16];
    if (key >= vk::F1 && key <= vk::F1 + 11) {
        std::snprintf(text, sizeof text, "F%d", key - vk::F1 + 1);
        return text;
    }
    if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) {
        std::snprintf(text, sizeof text, "Keypad %d", key - vk::Numpad0);
        return text;
    }
    // setKey refuses a key whose name is "?", so adding a case here also lets the player assign
    // that key, unless it is reserved.
    switch (key) {
        case vk::Left: return "Left";
        case vk::Right: return "Right";
        case vk::Up: return "Up";
        case vk::Down: return "Down";
        case vk::Space: return "Space";
        case vk::Return: return "Return";
        case vk::Pause: return "Pause";
        case vk::Escape: return "Escape";
        case 0x08: return "Backspace";
        case 0x09: return "Tab";
        case vk::Plus: return "=";
        case vk::Minus: return "-";
        case vk::Add: return "Keypad +";
        case vk::Subtract: return "Keypad -";
        default: return "?";
    }
}

Controls Controls::defaults() {
    Controls c;
    for (size_t i = 0; i < kActions; ++i) {
        c.keys[i] = kActionInfo[i].defaultKey;
        c.pad[i] = kActionInfo[i].defaultPad;
    }
    return c;
}

bool Controls::setKey(Action action, int key, std::string& error) {
    const size_t a = size_t(action);
    if (a >= kActions) return false;
    // The Pause key is refused for other actions because actionDown lets it pause under every
    // mapping; it would otherwise do two things at once.
    if (key <= 0 || key > 255 || keyName(key) == "?" || reservedKey(key) ||
        (key == vk::Pause && action != Action::Pause)) {
        error = keyName(key) == "?" ? "That key cannot be used."
                                    : keyName(key) + " is kept for the window and cannot be used.";
        return false;
    }
    for (size_t i = 0; i < kActions; ++i) {
        // The action's own slot is skipped, so choosing the key it already has succeeds.
        if (i == a || keys[i] != key) continue;
        error = keyName(key) + " is already the key for another action; change that one first.";
        return false;
    }
    keys[a] = key;
    return true;
}

bool Controls::setPad(Action action, PadButton button, std::string& error) {
    const size_t a = size_t(action);
    // Stick directions come last in the enum and are refused because they move whatever the
    // mapping says. None is refused too, so a button can be replaced here but not removed.
    if (a >= kActions || button == PadButton::None || button >= PadButton::StickUp) {
        error = "That button cannot be used.";
        return false;
    }
    for (size_t i = 0; i < kActions; ++i) {
        // Start and Pause may both hold the pad's Start button, as they do by default; any other
        // pair with one button is a conflict.
        if (i == a || pad[i] != button || mayShare(a, i)) continue;
        error = std::string("Pad button ") + padButtonName(button) +
                " is already the button for another action; change that one first.";
        return false;
    }
    pad[a] = button;
    return true;
}

std::string Controls::encode() const {
    std::string out;
    for (size_t i = 0; i < kActions; ++i) {
        char key[8];
        // Two hex digits hold every key up to 255, and decode insists on exactly two. 'P' is
        // written as 50, so the default pause entry reads pause=50:Start.
        std::snprintf(key, sizeof key, "%02X", unsigned(keys[i]));
        if (!out.empty()) out += ' ';
        out += std::string(kActionInfo[i].name) + "=" + key + ":" + padButtonName(pad[i]);
    }
    return out;
}

bool Controls::decode(std::string_view text, Controls& out) {
    Controls c = defaults();
    std::array<bool, kActions> seen{};
    std::string error;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(i, end - i);
        i = end;
        if (word.empty()) continue;
        const size_t eq = word.find('='), colon = word.find(':');
        if (eq == std::string_view::npos || colon == std::string_view::npos || colon < eq)
            return false;
        const std::string_view name = word.substr(0, eq);
        // In pause=50:Start the name is "pause", the key text "50" and the button name "Start".
        const std::string_view keyText = word.substr(eq + 1, colon - eq - 1);
        const PadButton button = padButtonByName(word.substr(colon + 1));
        size_t a = 0;
        while (a < kActions && name != kActionInfo[a].name) ++a;
        unsigned key = 0;
        auto [p, ec] = std::from_chars(keyText.data(), keyText.data() + keyText.size(), key, 16);
        // Refuses an unknown or repeated action, a key that is not wholly hex digits, and an
        // unknown button. An empty button name passes as None, the form encode gives an action
        // without a button.
        if (a == kActions || seen[a] || ec != std::errc() || p != keyText.data() + keyText.size() ||
            button == PadButton::Count || keyText.size() != 2)
            return false;
        seen[a] = true;
        // Assigned one by one, each against the others as set so far: clear the slot first.
        c.keys[a] = 0;
        c.pad[a] = PadButton::None;
        if (!c.setKey(Action(a), int(key), error)) return false;
        if (button != PadButton::None && !c.setPad(Action(a), button, error)) return false;
    }
    // Each action must have appeared, so an empty text is refused as well.
    for (bool s : seen)
        if (!s) return false;
    // The only write to out, which is why a failure at any earlier point leaves the caller's
    // controls alone.
    out = c;
    return true;
}

void ControlState::setControls(const Controls& c) {
    controls = c;
    // A press made under the old mapping must not be read as a press of the new one. Keys still
    // held stay down and count for whatever they now stand for.
    latched.fill(false);
}

int ControlState::actionOf(int key) const {
    // Compares with the virtual key the program reads, not with the physical key the player chose.
    for (size_t i = 0; i < kActions; ++i)
        if (kActionInfo[i].key == key) return int(i);
    return -1;
}

bool ControlState::actionDown(size_t a) const {
    const int k = controls.keys[a];
    bool on = k > 0 && k < 256 && keyDown[size_t(k)];
    const PadButton b = controls.pad[a];
    if (b != PadButton::None && b < PadButton::Count && padDown[size_t(b)]) on = true;
    // The Pause key always pauses, whichever key the player chose besides.
    if (Action(a) == Action::Pause && keyDown[size_t(vk::Pause)]) on = true;
    // The stick moves, whatever the d-pad buttons were given to.
    static constexpr PadButton kStick[] = {PadButton::StickLeft, PadButton::StickRight,
                                           PadButton::StickUp, PadButton::StickDown};
    // The first four actions are Left, Right, Up and Down, and kStick lists its directions in that
    // same order; reordering either one breaks the pairing.
    if (a < 4 && padDown[size_t(kStick[a])]) on = true;
    return on;
}

bool ControlState::down(int key) const {
    if (key <= 0 || key > 255) return false;
    const int a = actionOf(key);
    // An action's virtual key is judged through the mapping alone. Once fire has moved to 'X',
    // holding Space no longer makes vk::Space read as down.
    return a >= 0 ? actionDown(size_t(a)) : keyDown[size_t(key)];
}

bool ControlState::physicalDown(int physical) const {
    return physical > 0 && physical < 256 && keyDown[size_t(physical)];
}

int ControlState::physicalFor(int key) const {
    const int a = actionOf(key);
    return a >= 0 ? controls.keys[size_t(a)] : key;
}

void ControlState::key(int physical, bool isDown) {
    if (physical <= 0 || physical > 255) return;
    // Latch every virtual key this physical key makes go down from up (a key that was down
    // already, as by auto-repeat or through another source, does not latch again).
    std::array<bool, kActions> before{};
    // Taken before the new state is stored, since only the comparison of before and after shows
    // which actions this event made go down.
    for (size_t a = 0; a < kActions; ++a) before[a] = actionDown(a);
    const bool wasDown = keyDown[size_t(physical)];
    keyDown[size_t(physical)] = isDown;
    // A release leaves the latches set, so a key pressed and let go between two reads is still
    // reported.
    if (!isDown) return;
    for (size_t a = 0; a < kActions; ++a)
        if (!before[a] && actionDown(a)) latched[size_t(kActionInfo[a].key)] = true;
    // Keys that no action is read as latch under their own code. With the defaults, 'P' latches
    // vk::Pause above and 'P' here.
    if (!wasDown && actionOf(physical) < 0) latched[size_t(physical)] = true;
}

void ControlState::pad(PadButton button, bool isDown) {
    if (button == PadButton::None || button >= PadButton::Count) return;
    std::array<bool, kActions> before{};
    // Same comparison as for keys: a button pressed while the action's key is already held adds no
    // second press.
    for (size_t a = 0; a < kActions; ++a) before[a] = actionDown(a);
    padDown[size_t(button)] = isDown;
    if (!isDown) return;
    for (size_t a = 0; a < kActions; ++a)
        if (!before[a] && actionDown(a)) latched[size_t(kActionInfo[a].key)] = true;
}

// Latches are kept, so a press made just before the controller went away is still read once.
void ControlState::releasePad() { padDown.fill(false); }

void ControlState::releaseAll() {
    keyDown.fill(false);
    padDown.fill(false);
}

int16_t ControlState::read(int key) {
    if (key <= 0 || key > 255) return 0;
    // A key pressed and held reads 0x8001, then 0x8000; one pressed and released before the read
    // gives 1, then 0. As the result is signed, a key that is down reads as negative.
    const uint16_t state = (down(key) ? 0x8000u : 0u) | (latched[size_t(key)] ? 1u : 0u);
    // Reading uses up the latch, so a second reader of the same key would miss the press.
    latched[size_t(key)] = false;
    return int16_t(state);
}

}  // namespace platform

}  // namespace zorvik
