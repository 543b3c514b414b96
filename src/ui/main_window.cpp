// The main window: picture and button column, the menu, one pending command, and the
// full-screen states.
#include "ui/main_window.h"

#include <cstdio>
#include <string>

#include "base/little_endian.h"
#include "engine/input.h"
#include "graphics/image.h"
#include "platform/platform.h"
#include "platform/resources.h"

namespace zorvik {

MainWindow* mainWindow = nullptr;

namespace {

// Icon resource: width and height (u32, little-endian), then R, G, B, A per pixel.
bool decodeIcon(std::span<const uint8_t> bytes, platform::WindowOptions& options) {
    auto u32 = [&](size_t at) { return le::read32(bytes.data() + at); };
    if (bytes.size() < 8) return false;
    uint32_t w = u32(0), h = u32(4);
    // Only square icons of a sane size; the size check also guards the multiplication.
    if (w == 0 || w != h || w > 1024 || bytes.size() - 8 < size_t(w) * h * 4) return false;
    options.iconSize = int(w);
    options.iconPixels.resize(size_t(w) * h);
    const uint8_t* p = bytes.data() + 8;
    for (uint32_t& px : options.iconPixels) {
        px = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        p += 4;
    }
    return true;
}

}  // namespace

MainWindow::MainWindow(const char* titleText)
    : picture(&screenImage), title(titleText ? titleText : "") {}

MainWindow::~MainWindow() {
    // The window goes before the game object, so a slow teardown shows no dead window.
    if (window && window->exists()) window->destroy();
}

void MainWindow::setMenuResource(uint32_t number) {
    if (!window) menuResource = number;
}

void MainWindow::setIconResource(uint32_t number) {
    if (!window) iconResource = number;
}

void MainWindow::setPictureSize(int32_t w, int32_t h) {
    if (!window) screenImage.resize(w, h);
}

void MainWindow::create() {
    if (window && window->exists()) return;

    clientWidth = picture->width + buttonBar.barWidth();
    clientHeight = picture->height;

    platform::WindowOptions options;
    options.title = title;
    options.clientWidth = clientWidth;
    options.clientHeight = clientHeight;
    options.zoom = zoomWanted;
    options.fillScreen = fillScreen;
    options.shortcuts = shortcuts;

    // A missing or damaged menu or icon leaves the window without it; the window opens.
    platform::Menu menu;
    if (menuResource) {
        platform::Resource r = platform::findResource("MENU", menuResource);
        if (r.found) {
            std::string_view text(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
            if (!platform::parseMenuTemplate(text, menu))
                std::fprintf(stderr, "zorvik: menu %u is damaged; showing what could be read\n",
                             menuResource);
            options.menuTemplate = &menu;
        }
    }
    if (iconResource) {
        platform::Resource r = platform::findResource("ICON", iconResource);
        if (r.found && !decodeIcon(r.bytes, options))
            std::fprintf(stderr, "zorvik: icon %u is damaged\n", iconResource);
    }

    window = &platform::window();
    if (!window->create(options)) {
        // Without a window there is nothing to show and no close box to end the program
        // with: end after the first pass instead of running unseen.
        std::fprintf(stderr, "zorvik: the main window could not be opened\n");
        quitting = true;
    }
    buttonBar.createButtons(window);
}

void MainWindow::pumpMessages() {
    if (!window) return;
    appState.foreground = window->isForeground();

    platform::WindowEvent event;
    while (window->pollEvent(event)) {
        using Type = platform::WindowEvent::Type;
        switch (event.type) {
            case Type::Close:
                // Closing ends the loop after this pass.
                leaveFullScreen();
                quit();
                break;
            case Type::Activated:
                // Back from another program: full screen again if it was left for it.
                if (fullScreenBeforeFocusLoss) fullScreenWanted = true;
                fullScreenBeforeFocusLoss = false;
                break;
            case Type::Deactivated:
                focusLost = true;
                // Another program takes the screen meanwhile.
                if (fullScreenActive) fullScreenBeforeFocusLoss = true;
                leaveFullScreen();
                break;
            case Type::Minimised:
                focusLost = true;
                fullScreenBeforeMinimise = fullScreenActive;
                leaveFullScreen();
                break;
            case Type::Restored:
                // A window that was full screen when minimised goes full screen again.
                fullScreenActive = false;
                fullScreenWanted = fullScreenBeforeMinimise;
                break;
            case Type::MaximiseToggle:
                // The window is never maximised; the next present switches.
                fullScreenWanted = !fullScreenWanted;
                break;
            case Type::MenuCommand:
                pendingCommand = event.command;  // the last command before the take wins
                break;
            case Type::ButtonClick:
                pendingCommand = uint16_t(buttonBar.commandFor(event.button));
                break;
        }
    }
}

void MainWindow::present() {
    if (!window || !window->exists() || quitting) return;

    if (fullScreenWanted && !fullScreenActive) {
        // On failure the next pass tries again, until the player toggles back.
        if (window->setFullScreen(true)) fullScreenActive = true;
    }
    if (!fullScreenWanted && fullScreenActive) {
        leaveFullScreen();
        buttonBar.moveAll(0, 0);
    }

    int cw = 0, ch = 0;
    window->clientSize(cw, ch);
    int32_t x = (cw - picture->width - buttonBar.barWidth()) / 2;
    int32_t y = (ch - picture->height) / 2;
    if (x != pictureX || y != pictureY) {
        // The buttons travel with the picture so the two stay side by side.
        buttonBar.moveAll(x, y);
        pictureX = x;
        pictureY = y;
    }
    bool hasPixels = picture->width > 0 && picture->height > 0 && !picture->pixels.empty();
    window->present(hasPixels ? picture->pixels.data() : nullptr, picture->width, picture->height,
                    x, y);
}

uint16_t MainWindow::takeCommand() {
    uint16_t c = pendingCommand;
    pendingCommand = 0;
    return c;
}

void MainWindow::quit() {
    leaveFullScreen();
    quitting = true;
}

void MainWindow::leaveFullScreen() {
    if (!fullScreenActive) return;
    fullScreenActive = false;
    fullScreenWanted = false;
    if (window) window->setFullScreen(false);
}

}  // namespace zorvik
