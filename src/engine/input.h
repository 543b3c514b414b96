#pragma once
#include <cstdint>

namespace zorvik {

// Whether the main window is the foreground window; the window's pump sets it every pass.
class AppState {
public:
    virtual ~AppState() = default;
    bool foreground = true;
};

class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual void poll() = 0;

    int32_t fireHeld = 0;
    int32_t firePressed = 0;
    int32_t enterHeld = 0;
    int32_t enterPressed = 0;
    int32_t verticalPress = 0;
    int32_t horizontalPress = 0;
    int32_t settleTicks = 1;
};

// The six game keys turned into per-tick edges and held states.
class InputState : public InputDevice {
public:
    InputState();
    void poll() override;
    void reset();
    // After a modal dialog: keys down now, or pressed while it was open, count as held, so
    // the game sees them only once they are released and pressed again.
    void holdKeysFromDialog();

    int16_t previousRight = 0;
    int16_t previousDown = 0;
    int16_t previousLeft = 0;
    int16_t previousUp = 0;
};

extern InputState inputState;
extern AppState appState;

}  // namespace zorvik
