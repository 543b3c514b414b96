#pragma once
// Backend-independent helpers of the window: copying the menu tree, and the geometry of
// the windowed scale and of the full-screen letterbox.
#include "platform/window.h"

namespace zorvik {

namespace platform {

// Deep copy; `to` is replaced.
void copyMenu(const Menu& from, Menu& to);

// The logical size of the area under the menu bar in full screen.
constexpr int kFullScreenWidth = 640;
constexpr int kFullScreenHeight = 480;

// The largest whole-number scale at which a window of logical size w × h fits in two
// thirds of the desktop in both directions; at least 1.
int windowScaleFor(int desktopWidth, int desktopHeight, int w, int h);

struct ViewRect {
    int x = 0, y = 0, w = 0, h = 0;
};
// Where a logical screen of w × h lands, centred and with its aspect kept, in an output
// of outW × outH pixels.
ViewRect letterbox(int outWidth, int outHeight, int w, int h);

}  // namespace platform

}  // namespace zorvik
