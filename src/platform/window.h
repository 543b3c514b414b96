#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

namespace platform {

// The menu bar as a tree the window draws from on every frame: changing an item's text or
// check mark shows at the next present, so "redrawing the menu bar" needs no call.
struct Menu;
struct MenuItem {
    std::string text;
    uint16_t id = 0;  // command identifier; 0 for a popup
    bool checked = false;
    bool grayed = false;
    std::unique_ptr<Menu> submenu;  // non-null for a popup
};
struct Menu {
    std::vector<MenuItem> items;
    MenuItem* findById(uint16_t id);  // searches submenus too; null when absent
};

// Parses a menu template ("POPUP "text" ... END", "MENUITEM "text" id [CHECKED] [GRAYED]",
// "#" comments). False on a malformed template; `out` then holds what parsed before it.
bool parseMenuTemplate(std::string_view source, Menu& out);

using ButtonHandle = uint32_t;  // 0 is no button

struct WindowEvent {
    enum class Type {
        Close,           // the close box or the window manager asked to close
        Activated,       // the window became the foreground window
        Deactivated,     // another window is now the foreground window
        Minimised,       // the player minimised the window
        Restored,        // the minimised window was restored
        MaximiseToggle,  // maximise button, F11 or Alt+Enter
        MenuCommand,     // `command` holds the item's identifier
        ButtonClick,     // `button` holds the button's handle
    };
    Type type = Type::Close;
    uint16_t command = 0;
    ButtonHandle button = 0;
};

// A key that chooses a menu command wherever the focus is in the window (F12, Ctrl+Plus):
// the window delivers it as that command.
struct Shortcut {
    int key = 0;  // virtual key (keyboard.h)
    bool ctrl = false;
    uint16_t command = 0;
};

struct WindowOptions {
    std::string title;
    int clientWidth = 0;  // logical pixels of the area under the menu bar
    int clientHeight = 0;
    const Menu* menuTemplate = nullptr;  // copied into the window's own menu
    std::vector<uint32_t> iconPixels;    // 0xAARRGGBB, iconSize × iconSize; may be empty
    int iconSize = 0;
    int zoom = 0;             // whole zoom of the window; 0: the largest that fits the desktop
    bool fillScreen = false;  // full screen fills the display (aspect kept), not a whole zoom
    std::vector<Shortcut> shortcuts;
};

class Window {
public:
    virtual ~Window() = default;
    virtual bool create(const WindowOptions& options) = 0;
    virtual bool exists() const = 0;
    // Takes the next waiting event; false when none is waiting.
    virtual bool pollEvent(WindowEvent& event) = 0;
    virtual bool isForeground() = 0;
    // Shows `pixels` (width × height, 0xAARRGGBB, top row first) with its top-left at
    // (x, y) of the logical client area, draws the menu bar and the buttons, and puts the
    // frame on screen. The last frame is kept, so dialogs can show it again.
    virtual void present(const uint32_t* pixels, int width, int height, int x, int y) = 0;
    // Desktop full screen showing a 640 × 480 logical client area, or back to the window.
    virtual bool setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
    virtual void clientSize(int& width, int& height) const = 0;
    virtual Menu* menu() = 0;  // null when the window has no menu
    virtual ButtonHandle createButton(const std::string& caption, int x, int y, int width,
                                      int height, bool multiline) = 0;
    virtual void setButtonText(ButtonHandle button, const std::string& caption) = 0;
    virtual void moveButton(ButtonHandle button, int x, int y, int width, int height) = 0;
    virtual void destroy() = 0;

    // Whole zoom of the window (screen pixels per logical pixel), and the largest at which
    // it still fits the usable desktop with its frame. Backends without zoom keep 1.
    virtual int zoom() const { return 1; }
    virtual int maxZoom() const { return 1; }
    virtual bool setZoom(int) { return false; }
    // Full screen at the largest whole zoom (false) or filling the display, aspect kept.
    virtual void setFillScreen(bool) {}
    // A band across the picture ("Paused"), and a short note at its foot; empty: none.
    // Drawn as chrome, so neither is part of the picture.
    virtual void setBanner(const std::string&) {}
    virtual void setNote(const std::string&) {}
};

}  // namespace platform

}  // namespace zorvik
