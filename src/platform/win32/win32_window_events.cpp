// The message pump and the window procedure: what the game, the menu, the buttons and the
// full-screen logic see of the keyboard, the mouse and the window manager.
#include "platform/win32/win32_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/win32/win32_keyboard.h"
#include "platform/win32/win32_text.h"

namespace zorvik {

namespace platform::win32 {

bool Win32Window::isForeground() { return hwnd && GetForegroundWindow() == hwnd; }

void Win32Window::pump() {
    pumped = true;
    std::vector<WindowEvent> before(events.begin(), events.end());
    events.clear();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            events.push_back({WindowEvent::Type::Close, 0, 0});
            continue;
        }
        // Every key message, whichever child has the focus; Alt+Enter is the full-screen
        // switch, not a Return for the game.
        if (keyboard) {
            const bool repeat = (msg.lParam & (1L << 30)) != 0;
            const int key = int(msg.wParam);
            if (msg.message == WM_KEYDOWN ||
                (msg.message == WM_SYSKEYDOWN && msg.wParam != VK_RETURN))
                keyboard->keyMessage(key, true, repeat);
            else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
                keyboard->keyMessage(key, false, false);
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A minimise also takes the focus away; the full-screen state must be noted before the
    // focus loss leaves full screen, or restoring could not resume it.
    auto m = std::find_if(events.begin(), events.end(), [](const WindowEvent& w) {
        return w.type == WindowEvent::Type::Minimised;
    });
    if (m != events.end()) {
        WindowEvent minimise = *m;
        events.erase(m);
        auto loss = std::find_if(events.begin(), events.end(), [](const WindowEvent& w) {
            return w.type == WindowEvent::Type::Deactivated;
        });
        events.insert(loss, minimise);
    }
    events.insert(events.begin(), before.begin(), before.end());
}

bool Win32Window::pollEvent(WindowEvent& event) {
    if (!hwnd) return false;
    if (events.empty() && !pumped) pump();
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

LRESULT Win32Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    using T = WindowEvent::Type;
    switch (message) {
        case WM_CLOSE: events.push_back({T::Close, 0, 0}); return 0;
        case WM_ACTIVATE:
            // The key-up messages of keys held now go to the next window.
            if (LOWORD(wParam) == WA_INACTIVE && keyboard) keyboard->focusLost();
            events.push_back({LOWORD(wParam) == WA_INACTIVE ? T::Deactivated : T::Activated, 0, 0});
            break;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                if (!minimised) events.push_back({T::Minimised, 0, 0});
                minimised = true;
                return 0;
            }
            if (minimised) {
                minimised = false;
                events.push_back({T::Restored, 0, 0});
            }
            updateZoom();
            return 0;
        case WM_SYSCOMMAND:
            // The window is never maximised: the maximise button switches full screen.
            if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
                events.push_back({T::MaximiseToggle, 0, 0});
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_F11 && (lParam & (1L << 30)) == 0) {
                events.push_back({T::MaximiseToggle, 0, 0});
                return 0;
            }
            break;
        case WM_SYSKEYDOWN:
            if (wParam == VK_RETURN) {
                if ((lParam & (1L << 30)) == 0) events.push_back({T::MaximiseToggle, 0, 0});
                return 0;
            }
            break;
        case WM_SYSCHAR:
            if (wParam == VK_RETURN) return 0;  // no beep for Alt+Enter
            break;
        case WM_COMMAND:
            if (lParam == 0 && HIWORD(wParam) == 0) {
                events.push_back({T::MenuCommand, LOWORD(wParam), 0});
                return 0;
            }
            if (HIWORD(wParam) == BN_CLICKED) {
                HWND from = reinterpret_cast<HWND>(lParam);
                for (size_t i = 0; i < buttons.size(); ++i)
                    if (buttons[i].hwnd == from)
                        events.push_back({T::ButtonClick, 0, ButtonHandle(i + 1)});
                // The keys belong to the game, not to the button that was clicked.
                SetFocus(hwnd);
                return 0;
            }
            break;
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers the whole client area
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            paintPicture(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::win32

}  // namespace zorvik
