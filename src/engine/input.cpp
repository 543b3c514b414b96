// The six game keys, polled once per tick and turned into edges and held states.
#include "engine/input.h"

#include "platform/keyboard.h"
#include "platform/platform.h"

namespace zorvik {

InputState inputState;
AppState appState;

namespace {
// Down now, or pressed since the previous read of that key.
int16_t readKey(int key) { return platform::keyboard().asyncKeyState(key); }
}  // namespace

InputState::InputState() { reset(); }

void InputState::reset() {
    fireHeld = firePressed = 0;
    enterHeld = enterPressed = 0;
    verticalPress = horizontalPress = 0;
    previousRight = previousDown = previousLeft = previousUp = 0;
    settleTicks = 1;
}

void InputState::holdKeysFromDialog() {
    // Reading clears each key's "pressed since" record; a key that went down and up inside
    // the dialog reads as held once and is up at the next poll, with no edge.
    previousRight = readKey(platform::vk::Right);
    previousDown = readKey(platform::vk::Down);
    previousLeft = readKey(platform::vk::Left);
    previousUp = readKey(platform::vk::Up);
    fireHeld = readKey(platform::vk::Space) != 0 ? 1 : 0;
    enterHeld = readKey(platform::vk::Return) != 0 ? 1 : 0;
    firePressed = enterPressed = 0;
    horizontalPress = verticalPress = 0;
}

void InputState::poll() {
    // Keys typed into another program must not move the bartender.
    if (!appState.foreground) return;

    // The read order is fixed: each read clears that key's "pressed since" record.
    int16_t right = readKey(platform::vk::Right);
    int16_t down = readKey(platform::vk::Down);
    int16_t left = readKey(platform::vk::Left);
    int16_t up = readKey(platform::vk::Up);
    int16_t space = readKey(platform::vk::Space);
    int16_t enter = readKey(platform::vk::Return);

    if (settleTicks > 0) {
        // Reading alone forgets taps made before the reset.
        --settleTicks;
        return;
    }

    horizontalPress = 0;
    verticalPress = 0;
    // Later assignments win, so Left beats Right and Up beats Down in the same tick.
    if (right != 0 && previousRight == 0) horizontalPress = 1;
    if (down != 0 && previousDown == 0) verticalPress = 1;
    if (left != 0 && previousLeft == 0) horizontalPress = -1;
    if (up != 0 && previousUp == 0) verticalPress = -1;

    firePressed = (space != 0 && fireHeld == 0) ? 1 : 0;
    enterPressed = (enter != 0 && enterHeld == 0) ? 1 : 0;
    fireHeld = space != 0 ? 1 : 0;
    enterHeld = enter != 0 ? 1 : 0;

    previousRight = right;
    previousDown = down;
    previousLeft = left;
    previousUp = up;
}

}  // namespace zorvik
