#pragma once
// The game's window as part of the page: the picture on a canvas at the largest whole zoom
// that fits, the menu bar and the button column as HTML elements over it.
#include <vector>

#include "platform/window.h"

namespace zorvik {

namespace platform::web {

class WebWindow : public Window {
public:
    bool create(const WindowOptions& options) override;
    bool exists() const override { return created; }
    bool pollEvent(WindowEvent& event) override;
    bool isForeground() override;
    void present(const uint32_t* pixels, int width, int height, int x, int y) override;
    bool setFullScreen(bool on) override;
    bool fullScreen() const override { return full; }
    void clientSize(int& width, int& height) const override;
    Menu* menu() override { return hasMenu ? &ownMenu : nullptr; }
    ButtonHandle createButton(const std::string& caption, int x, int y, int width, int height,
                              bool multiline) override;
    void setButtonText(ButtonHandle button, const std::string& caption) override;
    void moveButton(ButtonHandle button, int x, int y, int width, int height) override;
    void destroy() override;
    void setBanner(const std::string& text) override;
    void setNote(const std::string& text) override;

    // The picture as last presented (0xAARRGGBB), for screenshots.
    const std::vector<uint32_t>& lastPicture(int& width, int& height) const {
        width = pictureW;
        height = pictureH;
        return lastPixels;
    }
    // Pictures actually put on the canvas (unchanged frames are not).
    uint32_t drawnFrames = 0;

private:
    struct Button {
        bool multiline = false;
        int x = 0, y = 0, width = 0, height = 0;
    };
    void sendMenu();

    bool created = false;
    bool full = false;
    bool hasMenu = false;
    Menu ownMenu;
    int clientW = 0, clientH = 0;
    std::vector<Button> buttons;
    std::vector<uint32_t> lastPixels;
    std::vector<uint8_t> rgba;
    int pictureW = 0, pictureH = 0, pictureX = -1, pictureY = -1;
    std::string banner, note, menuText;
};

}  // namespace platform::web

}  // namespace zorvik
