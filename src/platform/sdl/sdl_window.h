#pragma once
// The desktop window: the picture uploaded to a streaming texture and shown with
// nearest-neighbour scaling, the menu bar and the button column drawn with Dear ImGui,
// full screen as a desktop full-screen window showing a 640 × 480 logical screen.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"
#include "platform/window_layout.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct ImFont;
struct ImGuiContext;

namespace zorvik {

namespace platform::sdl {

enum class RendererChoice {
    Automatic,    // accelerated when the machine has it, otherwise software
    Accelerated,  // accelerated only; create fails without it
    Software,
};

class SdlWindow : public Window {
public:
    // Height of the menu bar in logical pixels.
    static constexpr int kMenuBarHeight = 19;

    explicit SdlWindow(RendererChoice choice = RendererChoice::Automatic);
    ~SdlWindow() override;

    bool create(const WindowOptions& options) override;
    bool exists() const override { return window != nullptr; }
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
    int zoom() const override { return zoomLevel; }
    int maxZoom() const override;
    bool setZoom(int zoom) override;
    void setFillScreen(bool on) override;
    void setBanner(const std::string& text) override;
    void setNote(const std::string& text) override;

    // One frame of a modal dialog: events go to ImGui only (a close request is kept and
    // delivered as Close once the dialog is over), the last picture and the inert chrome
    // are drawn, then `drawOverlay` inside the same ImGui frame, then the frame is shown.
    void modalFrame(const std::function<void()>& drawOverlay);
    // Screen pixels per logical pixel, as used for the fonts and the chrome.
    float uiScale() const { return scale; }
    // The font every part of the chrome uses (dialogs too), built for uiScale().
    ImFont* uiFont() const { return font; }
    // Where the logical screen (menu bar included) lies in the window, in ImGui units.
    ViewRect view() const { return screen.screen; }
    const ScreenLayout& screenLayout() const { return screen; }
    // Logical client point → ImGui units.
    float toScreenX(float logicalX) const;
    float toScreenY(float logicalY) const;

    // Draws one frame and reads it back (0xAARRGGBB, top row first).
    bool capture(std::vector<uint32_t>& pixels, int& width, int& height);
    // The renderer the window was made with (kept after destroy, for reports).
    const char* rendererName() const { return usedRenderer.c_str(); }
    bool acceleratedRenderer() const { return accelerated; }
    SDL_Window* sdlWindow() const { return window; }
    int windowScale() const { return zoomLevel; }

private:
    struct Button {
        std::string caption;  // UTF-8, as shown
        int x = 0, y = 0, width = 0, height = 0;
        bool multiline = false;
    };

    bool createRenderer();
    void pump();
    void translate(const SDL_Event& e, std::vector<WindowEvent>& out);
    void layout();
    void rebuildFonts(float newScale);
    void drawFrame(bool interactive, const std::function<void()>* overlay,
                   std::vector<uint32_t>* readBack, int* readW, int* readH);
    void drawMenu(Menu& menu, bool topLevel);
    void drawButton(size_t index, bool interactive);
    void upload(const uint32_t* pixels, int width, int height);
    void logicalSize(int& w, int& h) const;
    void frameSize(int& w, int& h) const;
    void drawBanner();

    RendererChoice choice;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ImGuiContext* imgui = nullptr;
    ImFont* font = nullptr;
    bool accelerated = false;
    bool imguiBackends = false;
    std::string usedRenderer = "none";

    WindowOptions options;
    bool hasMenu = false;
    Menu ownMenu;
    std::vector<Button> buttons;
    std::deque<WindowEvent> events;
    bool pumped = false;  // events were taken from SDL in this pass
    bool eventsSinceFrame = true;
    int settleFrames = 0;
    uint32_t lastFrameMs = 0;
    bool closeRequested = false;   // a close that arrived during a modal dialog
    bool terminationSeen = false;  // the termination signal's close was handed out
    bool minimised = false;
    bool full = false;
    bool fullScreenFailureReported = false;
    bool inModal = false;
    // Events held back for the next modal frame (see modalFrame), oldest first.
    std::deque<SDL_Event> heldEvents;
    // Frames that typed text has waited for a field to take it; it waits at most this many.
    static constexpr int kTextHoldFrames = 3;
    int textHeldFrames = 0;
    bool inFrame = false;

    int zoomLevel = 1;  // windowed zoom
    bool fill = false;
    int windowedX = 0, windowedY = 0;  // where the window stood before full screen
    bool windowedPlaceKnown = false;
    float scale = 0.0f;  // current ImGui units per logical pixel (fonts built for it)
    ScreenLayout screen;
    std::string banner, note;

    std::vector<uint32_t> lastPixels;
    int pictureW = 0, pictureH = 0, pictureX = 0, pictureY = 0;
    int textureW = 0, textureH = 0;
};

}  // namespace platform::sdl

}  // namespace zorvik
