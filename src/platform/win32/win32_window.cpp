// The main window itself: its class and icon, its size and zoom, full screen, and the
// picture painted with StretchDIBits. The chrome and the messages have files of their own.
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

constexpr const wchar_t* kClassName = L"ZorvikMainWindow";
constexpr UINT kIconResource = 341;  // the program's icon in its resource script
// Letters of the button captions at zoom 1, in pixels (the system's 8-point dialog font).
constexpr int kButtonFontPixels = 11;
// There is no WS_THICKFRAME, so the borders cannot be dragged to a size between two zooms.
// WS_CLIPCHILDREN keeps the picture from being drawn over the buttons.
constexpr DWORD kWindowedStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_CLIPCHILDREN;

// Routes messages to the object that owns the window. CreateWindowExW passes the object along, and
// WM_NCCREATE stores it with the window. attach has to run there, since further messages arrive
// before CreateWindowExW returns and the check below compares handle() with hwnd.
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        static_cast<Win32Window*>(cs->lpCreateParams)->attach(hwnd);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before WM_NCCREATE and after the object let the window go.
    if (!self || self->handle() != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

// The class is registered once per process, because a second registration of the same name fails.
// After a failure `done` stays false and the next call tries again.
bool registerClass(HINSTANCE instance) {
    static bool done = false;
    if (done) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // A change of size invalidates the whole client area, as the position of the picture depends
    // on it.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    done = RegisterClassExW(&wc) != 0;
    return done;
}

// An icon from 0xAARRGGBB pixels: a 32-bit colour bitmap (its alpha is the shape) and an
// empty mask.
HICON iconFromPixels(const std::vector<uint32_t>& pixels, int size, int shownSize) {
    // The source must be a full square; other pixel counts would make the copy below read out of
    // bounds.
    if (size <= 0 || pixels.size() != size_t(size) * size_t(size)) return nullptr;
    BITMAPV5HEADER h{};
    h.bV5Size = sizeof h;
    h.bV5Width = shownSize;
    // A negative height puts the top row first, the order in which the loop writes.
    h.bV5Height = -shownSize;
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_BITFIELDS;
    h.bV5RedMask = 0x00FF0000;
    h.bV5GreenMask = 0x0000FF00;
    h.bV5BlueMask = 0x000000FF;
    h.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour || !bits) return nullptr;
    auto* out = static_cast<uint32_t*>(bits);
    // Going from 32 to 48 pixels, column 47 reads 47 * 32 / 48 = 31, the last one of the source.
    // As x stays below shownSize, the result stays below size.
    for (int y = 0; y < shownSize; ++y)
        for (int x = 0; x < shownSize; ++x)  // nearest pixel of the source
            out[y * shownSize + x] =
                pixels[size_t(y * size / shownSize) * size_t(size) + size_t(x * size / shownSize)];
    HBITMAP mask = CreateBitmap(shownSize, shownSize, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are still ours to delete, whether or not it
    // made an icon.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

}  // namespace

Win32Window::Win32Window(Win32Keyboard* k) : keyboard(k) {}

Win32Window::~Win32Window() { destroy(); }

// Opens the window, or returns true at once if it is open already. The frame style and the menu
// flag must be set before maxZoom is asked, because it measures the frame with them.
bool Win32Window::create(const WindowOptions& o) {
    if (hwnd) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerClass(instance)) {
        std::fprintf(stderr, "zorvik: cannot register the window class (error %lu)\n",
                     GetLastError());
        return false;
    }
    options.title = o.title;
    options.clientWidth = std::max(1, o.clientWidth);
    options.clientHeight = std::max(1, o.clientHeight);
    options.iconPixels = o.iconPixels;
    options.iconSize = o.iconSize;
    // The caller's template is not kept; the menu works from ownMenu from here on.
    options.menuTemplate = nullptr;
    hasMenu = o.menuTemplate != nullptr;
    if (hasMenu) copyMenu(*o.menuTemplate, ownMenu);
    buttons.clear();
    events.clear();
    full = minimised = false;
    // lastPixels can outlive an earlier window, so the first present must paint even when the
    // picture is the same.
    repaint = true;

    // The whole screen stands in if the work area cannot be read.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    menuBar = hasMenu ? buildMenu(ownMenu, true, shownMenu) : nullptr;
    windowedStyle = kWindowedStyle;
    integerScale = maxZoom();
    // A request can only lower the zoom: with 3 as the largest that fits, 5 gives 3, 2 gives 2,
    // and 0 keeps 3.
    if (o.zoom > 0) integerScale = std::min(integerScale, o.zoom);
    RECT r{0, 0, options.clientWidth * integerScale, options.clientHeight * integerScale};
    AdjustWindowRectEx(&r, kWindowedStyle, menuBar != nullptr, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Centred in the work area: 1920 wide with a window of 1300 leaves 310 on the left. A window
    // larger than the area starts at its top left corner, so the title bar stays in reach.
    windowedX = work.left + std::max(0L, (work.right - work.left - w) / 2);
    windowedY = work.top + std::max(0L, (work.bottom - work.top - h) / 2);
    windowedStyle = kWindowedStyle;
    std::wstring title = widen(options.title);
    hwnd = CreateWindowExW(0, kClassName, title.c_str(), kWindowedStyle, windowedX, windowedY, w, h,
                           nullptr, menuBar, instance, this);
    if (!hwnd) {
        std::fprintf(stderr, "zorvik: cannot open the window (error %lu)\n", GetLastError());
        // A menu bar is destroyed along with its window; with no window it has to be destroyed
        // here.
        if (menuBar) DestroyMenu(menuBar);
        menuBar = nullptr;
        return false;
    }
    if (!options.iconPixels.empty()) {
        bigIcon = iconFromPixels(options.iconPixels, options.iconSize, GetSystemMetrics(SM_CXICON));
        smallIcon =
            iconFromPixels(options.iconPixels, options.iconSize, GetSystemMetrics(SM_CXSMICON));
        // WM_SETICON does not hand over the icon, so both handles are kept until destroy().
        if (bigIcon) SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
        if (smallIcon)
            SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    }
    // Done before the window is shown, so it appears at its final size. AdjustWindowRectEx does
    // not count a menu bar that wraps to a second line.
    fitWindow();
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    return true;
}

int Win32Window::maxZoom() const {
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The frame (title, borders, menu bar) around a client of no size.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, DWORD(windowedStyle), hasMenu, 0);
    return zoomToFit(work.right - work.left, work.bottom - work.top, frame.right - frame.left,
                     frame.bottom - frame.top, options.clientWidth, options.clientHeight);
}

bool Win32Window::setZoom(int z) {
    // The limit is worked out anew each time, so a changed screen or taskbar counts.
    if (z < 1 || z > maxZoom()) return false;
    if (z == integerScale) return true;
    integerScale = z;
    // Full screen keeps its own scale; the window takes the new size when it comes back.
    if (hwnd && !full) {
        RECT r{0, 0, options.clientWidth * integerScale, options.clientHeight * integerScale};
        AdjustWindowRectEx(&r, DWORD(windowedStyle), menuBar != nullptr, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        fitWindow();
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return true;
}

// The menu bar may take two lines when the window is narrow: grow the window until the
// client area is exactly the picture's size at the zoom.
void Win32Window::fitWindow() {
    // If a second menu line of 20 pixels leaves the client 460 high where 480 is wanted, dh is 20
    // and the window grows by that. The new size may change how the menu wraps, hence a second
    // pass; the loop is bounded in case the system refuses the size.
    for (int attempt = 0; attempt < 2; ++attempt) {
        RECT c{};
        GetClientRect(hwnd, &c);
        const int wantW = options.clientWidth * integerScale;
        const int wantH = options.clientHeight * integerScale;
        const int dw = wantW - (c.right - c.left), dh = wantH - (c.bottom - c.top);
        if (dw == 0 && dh == 0) break;
        RECT wr{};
        GetWindowRect(hwnd, &wr);
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left + dw, wr.bottom - wr.top + dh,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    updateZoom();
}

// Works out where the picture lies and at what scale, then brings the font and the buttons in
// line. The scale is the fraction zoomNum / zoomDen, since full screen need not be a whole
// multiple.
void Win32Window::updateZoom() {
    RECT c{};
    if (hwnd) GetClientRect(hwnd, &c);
    const int cw = c.right - c.left, ch = c.bottom - c.top;
    if (full) {
        view = letterbox(cw, ch, kFullScreenWidth, kFullScreenHeight);
        // An empty client area must not make the zoom 0.
        zoomNum = std::max(1, view.w);
        zoomDen = kFullScreenWidth;
    } else {
        zoomNum = integerScale;
        zoomDen = 1;
        // A window manager that insists on another size gets the picture centred.
        view = ViewRect{std::max(0, (cw - options.clientWidth * integerScale) / 2),
                        std::max(0, (ch - options.clientHeight * integerScale) / 2),
                        options.clientWidth * integerScale, options.clientHeight * integerScale};
    }
    const int zoomPercent = zoomNum * 100 / zoomDen;
    // The font is made again only when the scale in percent changes; zoom 2 is 200. destroy() sets
    // fontZoom to 0, so a new window gets its font.
    if (zoomPercent != fontZoom) {
        HFONT old = buttonFont;
        // A negative height asks for the height of the letters rather than of the whole line cell.
        buttonFont =
            CreateFontW(-std::max(1, toSize(kButtonFontPixels)), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                        FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
        fontZoom = zoomPercent;
        for (Button& b : buttons)
            SendMessageW(b.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont), TRUE);
        // Controls do not own their font, so the old one goes only after every button has the new
        // one.
        if (old) DeleteObject(old);
    }
    placeButtons();
    repaint = true;
}

// Can be called repeatedly: each handle is cleared once it is released. The font and the icons go
// after the window, which uses them until then.
void Win32Window::destroy() {
    if (hwnd) {
        HWND h = hwnd;
        hwnd = nullptr;  // the procedure ignores what the window sends while it goes
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        DestroyWindow(h);  // the menu bar and the buttons go with it
    }
    menuBar = nullptr;
    shownMenu.clear();
    buttons.clear();
    if (buttonFont) DeleteObject(buttonFont);
    buttonFont = nullptr;
    fontZoom = 0;
    if (bigIcon) DestroyIcon(bigIcon);
    if (smallIcon) DestroyIcon(smallIcon);
    bigIcon = smallIcon = nullptr;
}

// The size in the picture's own pixels, before the zoom, and not the size on the screen.
void Win32Window::clientSize(int& width, int& height) const {
    width = full ? kFullScreenWidth : options.clientWidth;
    height = full ? kFullScreenHeight : options.clientHeight;
}

bool Win32Window::setFullScreen(bool on) {
    if (!hwnd) return false;
    if (on == full) return true;
    if (on) {
        HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (!GetMonitorInfoW(monitor, &mi)) {
            // Reported once; a later successful switch allows the message again.
            if (!fullScreenFailureReported)
                std::fprintf(stderr, "zorvik: full screen unavailable: no monitor information\n");
            fullScreenFailureReported = true;
            return false;
        }
        RECT wr{};
        GetWindowRect(hwnd, &wr);
        // The position is noted while the window still has its frame, for the way back.
        windowedX = wr.left;
        windowedY = wr.top;
        // Set before the calls below, which send messages to the window before they return: code
        // run from those already sees the new mode.
        full = true;
        // This replaces the whole style, so WS_VISIBLE must be given again. The frame follows only
        // with SWP_FRAMECHANGED.
        SetWindowLongPtrW(hwnd, GWL_STYLE, kFullScreenStyle | WS_VISIBLE);
        SetWindowPos(hwnd, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top,
                     mi.rcMonitor.right - mi.rcMonitor.left, mi.rcMonitor.bottom - mi.rcMonitor.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
        full = false;
        SetWindowLongPtrW(hwnd, GWL_STYLE, windowedStyle | WS_VISIBLE);
        // Computed from the current zoom and not from a saved size, so a zoom chosen during full
        // screen takes effect here.
        RECT r{0, 0, options.clientWidth * integerScale, options.clientHeight * integerScale};
        AdjustWindowRectEx(&r, DWORD(windowedStyle), menuBar != nullptr, 0);
        SetWindowPos(hwnd, HWND_NOTOPMOST, windowedX, windowedY, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        fitWindow();
    }
    fullScreenFailureReported = false;
    updateZoom();
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

// Draws the last presented picture, or plain black when there is none. It depends only on stored
// state, so it can run at any time the window exists.
void Win32Window::paintPicture(HDC dc) {
    RECT c{};
    GetClientRect(hwnd, &c);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (lastPixels.empty() || pictureW <= 0 || pictureH <= 0) {
        FillRect(dc, &c, black);
        return;
    }
    const RECT pic{toX(pictureX), toY(pictureY), toX(pictureX) + toSize(pictureW),
                   toY(pictureY) + toSize(pictureH)};
    // Black around the picture (the buttons are children and clip themselves out).
    const RECT bands[4] = {{c.left, c.top, c.right, pic.top},
                           {c.left, pic.bottom, c.right, c.bottom},
                           {c.left, pic.top, pic.left, pic.bottom},
                           {pic.right, pic.top, c.right, pic.bottom}};
    // Where the picture reaches or passes an edge, the band is empty or inverted and is skipped.
    for (const RECT& b : bands)
        if (b.right > b.left && b.bottom > b.top) FillRect(dc, &b, black);

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = pictureW;
    bmi.bmiHeader.biHeight = -pictureH;  // top row first
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);  // whole pixels, no smoothing
    StretchDIBits(dc, pic.left, pic.top, pic.right - pic.left, pic.bottom - pic.top, 0, 0, pictureW,
                  pictureH, lastPixels.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
}

// Shows a picture at x, y, both in unscaled picture pixels. The menu is brought up to date first,
// so its changes show even when the picture is unchanged and the call returns early.
void Win32Window::present(const uint32_t* pixels, int width, int height, int x, int y) {
    if (!hwnd) return;
    pumped = false;  // the pass is over: the next one takes new messages
    if (menuBar && syncMenu(menuBar, ownMenu, shownMenu, true)) DrawMenuBar(hwnd);
    // No pixels or an empty size counts as no picture: the stored copy is emptied and the window
    // turns black.
    if (!pixels || width <= 0 || height <= 0) {
        pixels = nullptr;
        width = height = 0;
    }
    const size_t count = size_t(width) * size_t(height);
    // The cheap comparisons come first, and the size check must precede memcmp, which would
    // otherwise read past the stored copy.
    const bool same = width == pictureW && height == pictureH && x == pictureX && y == pictureY &&
                      lastPixels.size() == count &&
                      (count == 0 || std::memcmp(lastPixels.data(), pixels, count * 4) == 0);
    if (same && !repaint) return;  // the window shows exactly this already
    LARGE_INTEGER t0, t1, f;
    QueryPerformanceCounter(&t0);
    if (!same) {
        // Kept for WM_PAINT: dialogs over the window and uncovering repaint from it.
        lastPixels.assign(pixels, pixels + count);
        pictureW = width;
        pictureH = height;
        pictureX = x;
        pictureY = y;
    }
    if (HDC dc = GetDC(hwnd)) {
        paintPicture(dc);
        ReleaseDC(hwnd, dc);
        // GDI collects drawing calls; flushing them puts their work inside the measured time.
        GdiFlush();
        // The window is up to date now, so a pending WM_PAINT for it is dropped.
        ValidateRect(hwnd, nullptr);
    }
    repaint = false;
    QueryPerformanceCounter(&t1);
    QueryPerformanceFrequency(&f);
    // Microseconds of the last real drawing; skipped calls leave it alone. 25000 ticks at 10000000
    // per second give 2500.
    presentMicros = double(t1.QuadPart - t0.QuadPart) * 1e6 / double(f.QuadPart);
}

}  // namespace platform::win32

}  // namespace zorvik
