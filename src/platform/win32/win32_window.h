#pragma once
// The main window on the Windows API: a real menu bar (HMENU) made from the menu tree,
// the button column as BUTTON children, the picture painted with StretchDIBits at the
// window's whole-number zoom, and full screen as a borderless window over the whole
// monitor (the display mode is never changed).
#include <deque>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/window.h"
#include "platform/window_layout.h"

namespace zorvik {

namespace platform::win32 {

class Win32Keyboard;

class Win32Window : public Window {
public:
    explicit Win32Window(Win32Keyboard* keyboard = nullptr);
    ~Win32Window() override;

    bool create(const WindowOptions& options) override;
    bool exists() const override { return hwnd != nullptr; }
    bool pollEvent(WindowEvent& event) override;
    bool isForeground() override;
    void present(const uint32_t* pixels, int width, int height, int x, int y) override;
    bool setFullScreen(bool on) override;
    bool fullScreen() const override { return full; }
    int zoom() const override { return integerScale; }
    int maxZoom() const override;
    bool setZoom(int zoom) override;
    void clientSize(int& width, int& height) const override;
    Menu* menu() override { return hasMenu ? &ownMenu : nullptr; }
    ButtonHandle createButton(const std::string& caption, int x, int y, int width, int height,
                              bool multiline) override;
    void setButtonText(ButtonHandle button, const std::string& caption) override;
    void moveButton(ButtonHandle button, int x, int y, int width, int height) override;
    void destroy() override;

    HWND handle() const { return hwnd; }
    // The window procedure's first message: the handle before CreateWindowEx returns it.
    void attach(HWND h) { hwnd = h; }
    int windowScale() const { return integerScale; }
    // The window procedure's work; public for the class's static trampoline.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Time the last changed frame took to reach the window, in microseconds.
    double lastPresentMicros() const { return presentMicros; }

private:
    struct Button {
        HWND hwnd = nullptr;
        std::string caption;
        int x = 0, y = 0, width = 0, height = 0;
    };
    // What the menu bar shows of one item, to see what changed in the tree.
    struct ShownItem {
        std::string text;
        bool checked = false;
        bool grayed = false;
        HMENU submenu = nullptr;
        std::vector<ShownItem> children;
    };

    HMENU buildMenu(const Menu& menu, bool topLevel, std::vector<ShownItem>& shown);
    bool syncMenu(HMENU handle, Menu& menu, std::vector<ShownItem>& shown, bool topLevel);
    void pump();
    void paintPicture(HDC dc);
    void placeButtons();
    void fitWindow();
    // Logical client pixels → window client pixels.
    int toX(int logicalX) const { return view.x + logicalX * zoomNum / zoomDen; }
    int toY(int logicalY) const { return view.y + logicalY * zoomNum / zoomDen; }
    int toSize(int logical) const { return logical * zoomNum / zoomDen; }
    void updateZoom();

    Win32Keyboard* keyboard;
    HWND hwnd = nullptr;
    HMENU menuBar = nullptr;
    HFONT buttonFont = nullptr;
    int fontZoom = 0;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    WindowOptions options;
    bool hasMenu = false;
    Menu ownMenu;
    std::vector<ShownItem> shownMenu;
    std::vector<Button> buttons;
    std::deque<WindowEvent> events;
    bool pumped = false;
    bool minimised = false;
    bool full = false;
    bool fullScreenFailureReported = false;
    bool repaint = true;  // the window needs the picture again (exposed, resized)
    int integerScale = 1;
    long windowedStyle = 0;
    int windowedX = 0, windowedY = 0;
    // Where the logical client area lies in the window's client area, and its zoom as a
    // fraction (whole numbers in a window; the letterbox's fit in full screen).
    ViewRect view;
    int zoomNum = 1, zoomDen = 1;

    std::vector<uint32_t> lastPixels;
    int pictureW = 0, pictureH = 0, pictureX = 0, pictureY = 0;
    double presentMicros = 0;
};

}  // namespace platform::win32

}  // namespace zorvik
