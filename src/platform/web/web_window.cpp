// The window in the page: events come from the page's queue, the picture goes to the canvas
// only when it changed, the menu bar is rebuilt only when its text or marks changed.
#include "platform/web/web_window.h"

#include <cstring>

#include "platform/web/web_js.h"
#include "platform/window_layout.h"

namespace zorvik {

namespace platform::web {

// Carries the game's window calls to the page's script and keeps on the C++ side what is needed to
// skip unchanged data. create has to come first: until then, and after destroy, pollEvent, present
// and createButton do nothing. It copies the menu template into ownMenu, which the program edits
// through menu(); sendMenu, called here and from present, passes the changes on. Buttons are known
// to the page by the handles given out here, and the shortcuts go over as triples of key, ctrl and
// command.
bool WebWindow::create(const WindowOptions& o) {
    clientW = o.clientWidth;
    clientH = o.clientHeight;
    zw_window_create(o.title.data(), o.title.size(), clientW, clientH);
    std::vector<int32_t> triples;
    for (const Shortcut& s : o.shortcuts) {
        triples.push_back(s.key);
        triples.push_back(s.ctrl ? 1 : 0);
        triples.push_back(s.command);
    }
    zw_set_shortcuts(triples.data(), int(o.shortcuts.size()));
    hasMenu = o.menuTemplate != nullptr;
    if (hasMenu) copyMenu(*o.menuTemplate, ownMenu);
    created = true;
    sendMenu();
    return true;
}

namespace {

// One line per item: depth, id, flags (c checked, g grayed, p popup) and text.
void menuLines(const Menu& menu, int depth, std::string& out) {
    // The text comes last, so a tab inside it cannot shift the fields before it. A popup "Game"
    // with id 0 holding a checked item 5 "Sound" gives "0\t0\tp\tGame" and then "1\t5\tc\tSound".
    for (const MenuItem& item : menu.items) {
        out += std::to_string(depth);
        out += '\t';
        out += std::to_string(item.id);
        out += '\t';
        if (item.checked) out += 'c';
        if (item.grayed) out += 'g';
        if (item.submenu) out += 'p';
        out += '\t';
        out += item.text;
        out += '\n';
        if (item.submenu) menuLines(*item.submenu, depth + 1, out);
    }
}

}  // namespace

void WebWindow::sendMenu() {
    if (!hasMenu) return;
    std::string text;
    menuLines(ownMenu, 0, text);
    // The whole tree is compared as text, so changing a mark and changing it back between two
    // presents sends nothing.
    if (text == menuText) return;
    menuText = text;
    zw_set_menu(text.data(), text.size());
}

bool WebWindow::pollEvent(WindowEvent& event) {
    if (!created) return false;
    int32_t e[3] = {0, 0, 0};
    if (!zw_poll_event(e)) return false;
    event.type = WindowEvent::Type(e[0]);
    event.command = uint16_t(e[1]);
    event.button = ButtonHandle(e[2]);
    return true;
}

bool WebWindow::isForeground() { return created && zw_is_foreground() != 0; }

void WebWindow::present(const uint32_t* pixels, int width, int height, int x, int y) {
    if (!created) return;
    sendMenu();  // its texts and check marks show at the next present
    if (!pixels || width <= 0 || height <= 0) return;
    const size_t n = size_t(width) * size_t(height);
    // The length check comes before memcmp, which would read past the end of lastPixels if the new
    // picture were larger.
    const bool same = width == pictureW && height == pictureH && x == pictureX && y == pictureY &&
                      lastPixels.size() == n &&
                      std::memcmp(lastPixels.data(), pixels, n * sizeof(uint32_t)) == 0;
    if (same) return;
    lastPixels.assign(pixels, pixels + n);
    pictureW = width;
    pictureH = height;
    pictureX = x;
    pictureY = y;
    rgba.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = pixels[i];
        // 0xAARRGGBB becomes the bytes R, G, B, A whatever the machine's byte order: 0x00102030
        // gives 16, 32, 48 and 255.
        rgba[4 * i] = uint8_t(p >> 16);
        rgba[4 * i + 1] = uint8_t(p >> 8);
        rgba[4 * i + 2] = uint8_t(p);
        rgba[4 * i + 3] = 255;  // the picture on screen is opaque
    }
    zw_present(rgba.data(), width, height, x, y);
    ++drawnFrames;
}

bool WebWindow::setFullScreen(bool on) {
    // The page scales the same client area to the screen; the program's layout stays.
    if (!zw_fullscreen(on ? 1 : 0)) return false;
    // full follows the page's answer, so a refused switch leaves fullScreen() as it was.
    full = on;
    return true;
}

void WebWindow::clientSize(int& width, int& height) const {
    width = clientW;
    height = clientH;
}

ButtonHandle WebWindow::createButton(const std::string& caption, int x, int y, int width,
                                     int height, bool multiline) {
    if (!created) return 0;
    buttons.push_back(Button{multiline, x, y, width, height});
    // The handle is index + 1, taken after the push: the first button gets 1, and 0 stays free to
    // mean no button.
    const ButtonHandle h = ButtonHandle(buttons.size());
    zw_button(h, caption.data(), caption.size(), x, y, width, height, multiline ? 1 : 0);
    return h;
}

void WebWindow::setButtonText(ButtonHandle h, const std::string& caption) {
    if (h == 0 || h > buttons.size()) return;
    const Button& b = buttons[h - 1];
    zw_button(h, caption.data(), caption.size(), b.x, b.y, b.width, b.height, b.multiline);
}

void WebWindow::moveButton(ButtonHandle h, int x, int y, int width, int height) {
    if (h == 0 || h > buttons.size()) return;
    Button& b = buttons[h - 1];
    b = Button{b.multiline, x, y, width, height};
    // Button keeps no caption, so a move passes null and length 0 in its place.
    zw_button(h, nullptr, 0, x, y, width, height, b.multiline);
}

void WebWindow::destroy() {
    if (!created) return;
    created = false;
    zw_destroy();
}

void WebWindow::setBanner(const std::string& text) {
    if (text == banner) return;
    banner = text;
    zw_banner(text.data(), text.size(), 0);
}

void WebWindow::setNote(const std::string& text) {
    if (text == note) return;
    note = text;
    zw_banner(text.data(), text.size(), 1);
}

}  // namespace platform::web

}  // namespace zorvik
