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

// The largest whole zoom at which a window of logical size w × h, with a frame of
// frameW × frameH around it, fits in the usable desktop area; at least 1.
int zoomToFit(int usableWidth, int usableHeight, int frameWidth, int frameHeight, int w, int h);

struct ViewRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ViewRect&) const = default;
};
// Where a logical screen of w × h lands, centred and with its aspect kept, in an output
// of outW × outH pixels.
ViewRect letterbox(int outWidth, int outHeight, int w, int h);

// Where the window's logical screen (menu bar over the client area, as in the window)
// lands on an output of outW × outH pixels. Full screen shows the same screen as the
// window, menu bar, picture and buttons scaled as one: at the largest whole zoom, centred
// on black, or filling the output with the aspect kept. The client area the program lays
// out is then kFullScreenWidth × kFullScreenHeight with the window's client centred in it;
// `originX/Y` is the client point that lands at the top-left of `client`.
struct ScreenLayout {
    ViewRect screen;   // menu bar and client together
    ViewRect menuBar;  // empty without a menu
    ViewRect client;
    float scale = 1.0f;  // output pixels per logical pixel
    int originX = 0, originY = 0;
    // A rectangle of the program's client coordinates, in output pixels.
    ViewRect map(int x, int y, int w, int h) const;
};
ScreenLayout screenLayout(int outWidth, int outHeight, int clientWidth, int clientHeight,
                          int menuBarHeight, bool fullScreen, bool fill);

}  // namespace platform

}  // namespace zorvik
