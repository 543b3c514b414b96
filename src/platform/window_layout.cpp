/*
 * Copies menu trees and computes where a logical screen lands in an output, with no window system
 * calls and no state kept between calls. screenLayout chooses between a whole zoom and letterbox,
 * then splits the resulting rectangle into menu bar and client. ScreenLayout::map later uses the
 * stored scale and origin to place single rectangles inside that client.
 */
#include "platform/window_layout.h"

#include <algorithm>
#include <cmath>

namespace zorvik {

namespace platform {

// Copied field by field because the unique_ptr submenu makes MenuItem move-only. `from` and `to`
// must be different trees, since `to` is cleared first.
void copyMenu(const Menu& from, Menu& to) {
    to.items.clear();
    to.items.reserve(from.items.size());
    for (const MenuItem& src : from.items) {
        MenuItem item;
        item.text = src.text;
        item.id = src.id;
        item.checked = src.checked;
        item.grayed = src.grayed;
        if (src.submenu) {
            item.submenu = std::make_unique<Menu>();
            copyMenu(*src.submenu, *item.submenu);
        }
        to.items.push_back(std::move(item));
    }
}

int zoomToFit(int usableWidth, int usableHeight, int frameWidth, int frameHeight, int w, int h) {
    if (w <= 0 || h <= 0) return 1;
    const int byWidth = (usableWidth - std::max(0, frameWidth)) / w;
    const int byHeight = (usableHeight - std::max(0, frameHeight)) / h;
    return std::max(1, std::min(byWidth, byHeight));
}

ViewRect letterbox(int outWidth, int outHeight, int w, int h) {
    ViewRect r;
    if (w <= 0 || h <= 0 || outWidth <= 0 || outHeight <= 0) return r;
    // Compare outW/w with outH/h without floating point: the narrower side decides.
    if (int64_t(outWidth) * h <= int64_t(outHeight) * w) {
        // Width limits here and the height follows; otherwise the height does: 640 × 480 in 1920 ×
        // 1080 becomes 1440 × 1080 at x = 240.
        r.w = outWidth;
        r.h = int(int64_t(outWidth) * h / w);
    } else {
        r.h = outHeight;
        r.w = int(int64_t(outHeight) * w / h);
    }
    r.x = (outWidth - r.w) / 2;
    r.y = (outHeight - r.h) / 2;
    return r;
}

// Rounds both edges and subtracts, rather than rounding the size, so rectangles that touch in
// client coordinates still touch in output pixels.
ViewRect ScreenLayout::map(int x, int y, int w, int h) const {
    auto at = [&](int v, int origin, int base) {
        return base + int(std::lround(float(v - origin) * scale));
    };
    ViewRect r;
    r.x = at(x, originX, client.x);
    r.y = at(y, originY, client.y);
    r.w = at(x + w, originX, client.x) - r.x;
    r.h = at(y + h, originY, client.y) - r.y;
    return r;
}

ScreenLayout screenLayout(int outWidth, int outHeight, int clientWidth, int clientHeight,
                          int menuBarHeight, bool fullScreen, bool fill) {
    ScreenLayout l;
    const int lw = std::max(1, clientWidth);
    const int lh = std::max(1, clientHeight) + std::max(0, menuBarHeight);
    // Zero when the output is smaller than the logical screen, which sends full screen to the
    // letterbox too.
    const int zoom = std::min(outWidth / lw, outHeight / lh);
    if (fullScreen && !fill && zoom >= 1) {
        // Whole zoom keeps every logical pixel the same size: the picture stays crisp.
        l.screen = {(outWidth - lw * zoom) / 2, (outHeight - lh * zoom) / 2, lw * zoom, lh * zoom};
    } else {
        // The window is sized to a whole zoom already; a window manager that insists on
        // another size, or a display smaller than the screen, gets it letterboxed.
        l.screen = letterbox(outWidth, outHeight, lw, lh);
    }
    l.scale = l.screen.w > 0 ? float(l.screen.w) / float(lw) : 1.0f;
    // The client takes what the rounded bar leaves, so the two always add up to the screen's
    // height.
    const int barPixels = int(std::lround(float(std::max(0, menuBarHeight)) * l.scale));
    if (menuBarHeight > 0) l.menuBar = {l.screen.x, l.screen.y, l.screen.w, barPixels};
    l.client = {l.screen.x, l.screen.y + barPixels, l.screen.w, l.screen.h - barPixels};
    if (fullScreen) {
        l.originX = (kFullScreenWidth - clientWidth) / 2;
        l.originY = (kFullScreenHeight - clientHeight) / 2;
    }
    return l;
}

}  // namespace platform

}  // namespace zorvik
