#pragma once
// A window without a screen: it keeps what the program showed (frames, buttons, menu,
// full-screen state) and takes its events from the test.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/window.h"

namespace zorvik {

namespace platform::headless {

struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    int x = 0, y = 0;  // where the picture's top-left went in the client area
};

struct Button {
    std::string caption;
    int x = 0, y = 0, width = 0, height = 0;
    bool multiline = false;
};

class HeadlessWindow : public Window {
public:
    bool create(const WindowOptions& options) override;
    bool exists() const override { return created; }
    bool pollEvent(WindowEvent& event) override;
    bool isForeground() override { return foreground; }
    void present(const uint32_t* pixels, int width, int height, int x, int y) override;
    bool setFullScreen(bool on) override;
    bool fullScreen() const override { return full; }
    void clientSize(int& width, int& height) const override;
    Menu* menu() override { return hasMenu ? &ownMenu : nullptr; }
    ButtonHandle createButton(const std::string& caption, int x, int y, int width, int height,
                              bool multiline) override;
    void setButtonText(ButtonHandle button, const std::string& caption) override;
    void moveButton(ButtonHandle button, int x, int y, int width, int height) override;
    void destroy() override { created = false; }
    int zoom() const override { return zoomLevel; }
    int maxZoom() const override { return largestZoom; }
    bool setZoom(int z) override;
    void setFillScreen(bool on) override { fill = on; }
    void setBanner(const std::string& text) override { banner = text; }
    void setNote(const std::string& text) override { note = text; }

    // Driving it from a test.
    void push(const WindowEvent& event) { events.push_back(event); }
    void push(WindowEvent::Type type) { events.push_back(WindowEvent{type, 0, 0}); }
    void clickButton(ButtonHandle button);
    void chooseMenu(uint16_t command);
    const Button* button(ButtonHandle handle) const;
    const Frame* lastFrame() const { return frames.empty() ? nullptr : &frames.back(); }

    bool created = false;
    bool foreground = true;
    bool full = false;
    bool fullScreenFails = false;  // the next setFullScreen(true) calls fail
    bool createFails = false;      // create reports failure and opens nothing
    uint32_t fullScreenChanges = 0;
    WindowOptions options;
    bool hasMenu = false;
    Menu ownMenu;
    std::vector<Button> buttons;  // handle = index + 1
    std::deque<WindowEvent> events;
    std::deque<Frame> frames;  // the last `frameHistory` frames, oldest first
    size_t frameHistory = 4;
    uint64_t presentCount = 0;
    int zoomLevel = 1;
    int largestZoom = 3;  // as on a 1920 × 1080 desktop
    bool fill = false;
    std::string banner, note;
};

}  // namespace platform::headless

}  // namespace zorvik
