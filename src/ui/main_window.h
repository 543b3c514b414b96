#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"
#include "ui/button_bar.h"

namespace zorvik {

class Image;

// The program's one top-level window: the picture at the left, the button column at the
// right, the menu bar, one pending command, and the full-screen states.
class MainWindow {
public:
    explicit MainWindow(const char* title);
    virtual ~MainWindow();

    void setMenuResource(uint32_t number);
    void setIconResource(uint32_t number);
    void setPictureSize(int32_t w, int32_t h);
    void create();
    void pumpMessages();
    void present();
    uint16_t takeCommand();
    platform::Window* handle() const { return window; }
    void quit();
    bool isQuitting() const { return quitting; }
    void leaveFullScreen();

    Image* picture;
    bool fullScreenWanted = false;
    bool fullScreenActive = false;
    bool fullScreenBeforeMinimise = false;
    bool fullScreenBeforeFocusLoss = false;  // full screen comes back with the focus
    uint16_t pendingCommand = 0;
    ButtonBar buttonBar;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t pictureX = 0;
    int32_t pictureY = 0;
    std::string title;
    bool quitting = false;
    platform::Window* window = nullptr;  // null until create
    uint32_t menuResource = 0;
    uint32_t iconResource = 0;
    // Desktop choices given to the window when it is created.
    int zoomWanted = 0;  // 0: the largest that fits
    bool fillScreen = false;
    std::vector<platform::Shortcut> shortcuts;
    // The window lost the focus or was minimised since the shell last looked.
    bool focusLost = false;
};

extern MainWindow* mainWindow;

}  // namespace zorvik
