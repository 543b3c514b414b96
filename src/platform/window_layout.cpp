#include "platform/window_layout.h"

#include <algorithm>

namespace zorvik {

namespace platform {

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

int windowScaleFor(int desktopWidth, int desktopHeight, int w, int h) {
    if (w <= 0 || h <= 0) return 1;
    int byWidth = desktopWidth * 2 / 3 / w;
    int byHeight = desktopHeight * 2 / 3 / h;
    return std::max(1, std::min(byWidth, byHeight));
}

ViewRect letterbox(int outWidth, int outHeight, int w, int h) {
    ViewRect r;
    if (w <= 0 || h <= 0 || outWidth <= 0 || outHeight <= 0) return r;
    // Compare outW/w with outH/h without floating point: the narrower side decides.
    if (int64_t(outWidth) * h <= int64_t(outHeight) * w) {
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

}  // namespace platform

}  // namespace zorvik
