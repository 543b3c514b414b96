// The window's chrome: the menu bar made from the menu tree and kept in step with it, and
// the button column as BUTTON children.
#include "platform/win32/win32_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_text.h"

namespace zorvik {

namespace platform::win32 {

namespace {

// Builds the native menu bar from the menu tree, carries later changes in the tree over to it, and
// creates and places the button children. buildMenu fills a ShownItem list that mirrors the native
// menu, position by position; syncMenu compares the tree with that list to find what to send.
// Buttons keep the coordinates the caller gave, and toX, toY and toSize convert them whenever a
// button is placed.
constexpr UINT_PTR kFirstButtonId = 1000;

}  // namespace

HMENU Win32Window::buildMenu(const Menu& menu, bool topLevel, std::vector<ShownItem>& shown) {
    HMENU h = topLevel ? CreateMenu() : CreatePopupMenu();
    if (!h) return nullptr;
    shown.clear();
    for (const MenuItem& item : menu.items) {
        ShownItem s;
        s.text = item.text;
        s.checked = item.checked;
        s.grayed = item.grayed;
        std::wstring text = widen(item.text);
        UINT state = (item.checked ? MF_CHECKED : 0) | (item.grayed ? MF_GRAYED : 0);
        if (item.submenu) {
            s.submenu = buildMenu(*item.submenu, false, s.children);
            AppendMenuW(h, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(s.submenu),
                        text.c_str());
        } else if (item.id == 0 && item.text.empty() && !topLevel) {
            AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(h, MF_STRING | state, item.id, text.c_str());
        }
        // Separators are recorded too, so that index i means the same item in the tree, in shown
        // and in the native menu.
        shown.push_back(std::move(s));
    }
    return h;
}

// The tree is the truth: whatever changed in it since the last present goes to the menu.
bool Win32Window::syncMenu(HMENU h, Menu& menu, std::vector<ShownItem>& shown, bool topLevel) {
    bool changed = false;
    // Items are matched by position, and the shorter list sets the end, so an index is valid in
    // both.
    const size_t n = std::min(menu.items.size(), shown.size());
    for (size_t i = 0; i < n; ++i) {
        MenuItem& item = menu.items[i];
        ShownItem& s = shown[i];
        if (item.text != s.text && !(item.id == 0 && !item.submenu && item.text.empty())) {
            std::wstring text = widen(item.text);
            MENUITEMINFOW mi{};
            mi.cbSize = sizeof mi;
            // MIIM_STRING replaces the text alone; id, state and submenu stay.
            mi.fMask = MIIM_STRING;
            mi.dwTypeData = text.data();
            SetMenuItemInfoW(h, UINT(i), TRUE, &mi);
            s.text = item.text;
            changed = true;
        }
        if (item.checked != s.checked && !item.submenu) {
            CheckMenuItem(h, item.id, MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED));
            s.checked = item.checked;
            changed = true;
        }
        if (item.grayed != s.grayed) {
            // By position, since a popup is not found by a command id.
            EnableMenuItem(h, UINT(i), MF_BYPOSITION | (item.grayed ? MF_GRAYED : MF_ENABLED));
            s.grayed = item.grayed;
            changed = true;
        }
        if (item.submenu && s.submenu) syncMenu(s.submenu, *item.submenu, s.children, false);
    }
    // Popups are drawn afresh when they open; a change in the bar itself needs a redraw, so the
    // top level alone reports one.
    return topLevel && changed;
}

void Win32Window::placeButtons() {
    for (Button& b : buttons)
        if (b.hwnd) MoveWindow(b.hwnd, toX(b.x), toY(b.y), toSize(b.width), toSize(b.height), TRUE);
}

ButtonHandle Win32Window::createButton(const std::string& caption, int x, int y, int width,
                                       int height, bool multiline) {
    if (!hwnd) return 0;
    // Ids follow the index and handles follow index + 1: the third button has id 1002 and handle
    // 3. A failed CreateWindowExW adds nothing, so both sequences stay without gaps.
    const UINT_PTR id = kFirstButtonId + buttons.size();
    std::wstring text = widen(caption);
    HWND b = CreateWindowExW(0, L"BUTTON", text.c_str(),
                             WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | (multiline ? BS_MULTILINE : 0),
                             toX(x), toY(y), toSize(width), toSize(height), hwnd,
                             reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
    if (!b) return 0;
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont), TRUE);
    buttons.push_back(Button{b, caption, x, y, width, height});
    return ButtonHandle(buttons.size());
}

void Win32Window::setButtonText(ButtonHandle handle, const std::string& caption) {
    if (handle < 1 || handle > buttons.size()) return;
    Button& b = buttons[handle - 1];
    // Setting the same text again would repaint the button for nothing.
    if (b.caption == caption) return;
    b.caption = caption;
    SetWindowTextW(b.hwnd, widen(caption).c_str());
}

void Win32Window::moveButton(ButtonHandle handle, int x, int y, int width, int height) {
    if (handle < 1 || handle > buttons.size()) return;
    Button& b = buttons[handle - 1];
    if (b.x == x && b.y == y && b.width == width && b.height == height) return;
    // The new place is stored so that a later placeButtons puts the button here and not back at
    // its old place.
    b.x = x;
    b.y = y;
    b.width = width;
    b.height = height;
    MoveWindow(b.hwnd, toX(x), toY(y), toSize(width), toSize(height), TRUE);
}

}  // namespace platform::win32

}  // namespace zorvik
