// The desktop window itself: the renderer it is drawn with, its size and scale, full
// screen, and the picture shown in it. The chrome and the events have files of their own.
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/text_encoding.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace zorvik {

namespace platform::sdl {

namespace {

// An "accelerated" renderer whose OpenGL is a software rasteriser costs more CPU and far
// more memory than SDL's own software renderer for a picture this small.
bool softwareRasterised(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    if (!name) return false;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
           std::strstr(name, "Software Rasterizer") || std::strstr(name, "swrast");
}

// Without a GPU device node an accelerated renderer could only be a software rasteriser,
// and merely trying one loads a whole GL stack into memory.
bool gpuPresent() {
#if defined(__linux__)
    // Only asked, never opened: opening a display node can have side effects.
    for (const char* node : {"/dev/dri/renderD128", "/dev/dri/card0", "/dev/dri/card1"})
        if (access(node, R_OK | W_OK) == 0) return true;
    return false;
#else
    return true;
#endif
}

}  // namespace

SdlWindow::SdlWindow(RendererChoice c) : choice(c) {}

SdlWindow::~SdlWindow() { destroy(); }

bool SdlWindow::createRenderer() {
    if (choice == RendererChoice::Accelerated ||
        (choice == RendererChoice::Automatic && gpuPresent())) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer && choice == RendererChoice::Automatic && softwareRasterised(renderer)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (!renderer && choice != RendererChoice::Accelerated) {
        // The software renderer draws into the window's own framebuffer; without this SDL
        // would put that framebuffer on an OpenGL texture, loading a whole GL stack for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        std::fprintf(stderr, "zorvik: no renderer for the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    accelerated =
        SDL_GetRendererInfo(renderer, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE);
    if (info.name) usedRenderer = info.name;
    return true;
}

bool SdlWindow::create(const WindowOptions& s) {
    if (window) return true;
    options.title = s.title;
    options.clientWidth = std::max(1, s.clientWidth);
    options.clientHeight = std::max(1, s.clientHeight);
    options.iconPixels = s.iconPixels;
    options.iconSize = s.iconSize;
    options.menuTemplate = nullptr;
    hasMenu = s.menuTemplate != nullptr;
    if (hasMenu) copyMenu(*s.menuTemplate, ownMenu);
    buttons.clear();
    events.clear();
    full = minimised = closeRequested = false;

    fill = s.fillScreen;
    options.shortcuts = s.shortcuts;
    banner.clear();
    note.clear();
    windowedPlaceKnown = false;

    int lw = 0, lh = 0;
    logicalSize(lw, lh);
    zoomLevel = 1;
    // Resizable only so that window managers offer the maximise button, which switches to
    // full screen; the size itself is held fixed (see translate).
    window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, lw,
                         lh, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "zorvik: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    if (!createRenderer()) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }

    if (options.iconSize > 0 &&
        options.iconPixels.size() == size_t(options.iconSize) * options.iconSize) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            options.iconPixels.data(), options.iconSize, options.iconSize, 32, options.iconSize * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }

    IMGUI_CHECKVERSION();
    imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no layout file: the chrome is placed by the program
    io.LogFilename = nullptr;
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
    imguiBackends = true;
    scale = 0.0f;
    layout();

    // Sized before it is shown, so that it never shows at 1x first. Until the window
    // manager has framed it, the zoom that fits counts a usual frame; once the real frame is
    // known, a zoom that does not fit after all gives way.
    const int wanted = s.zoom > 0 ? s.zoom : maxZoom();
    zoomLevel = 0;
    setZoom(wanted);
    if (zoomLevel == 0) zoomLevel = 1;
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window);
    SDL_PumpEvents();
    if (zoomLevel > maxZoom()) {
        setZoom(maxZoom());
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_RaiseWindow(window);
    return true;
}

void SdlWindow::frameSize(int& w, int& h) const {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (window && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
        top + bottom > 0) {
        w = left + right;
        h = top + bottom;
        return;
    }
    // Not framed yet, or no window manager that says: a usual title bar and border.
    w = 8;
    h = 32;
}

int SdlWindow::maxZoom() const {
    if (!window) return 1;
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &desktop) != 0) return 1;
        usable = {0, 0, desktop.w, desktop.h};
    }
    int fw = 0, fh = 0, lw = 0, lh = 0;
    frameSize(fw, fh);
    lw = options.clientWidth;
    lh = options.clientHeight + (hasMenu ? kMenuBarHeight : 0);
    return zoomToFit(usable.w, usable.h, fw, fh, lw, lh);
}

bool SdlWindow::setZoom(int z) {
    if (!window) return false;
    z = std::clamp(z, 1, std::max(1, maxZoom()));
    if (z == zoomLevel) return true;
    const int lw = options.clientWidth;
    const int lh = options.clientHeight + (hasMenu ? kMenuBarHeight : 0);
    zoomLevel = z;
    eventsSinceFrame = true;
    if (full) return true;  // takes effect when full screen is left
    // Grows and shrinks about its centre, kept on the usable desktop.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    SDL_SetWindowSize(window, lw * z, lh * z);
    SDL_Rect usable{};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        int fw = 0, fh = 0, top = 0;
        frameSize(fw, fh);
        SDL_GetWindowBordersSize(window, &top, nullptr, nullptr, nullptr);
        int nx = x + (w - lw * z) / 2, ny = y + (h - lh * z) / 2;
        nx = std::clamp(nx, usable.x + fw / 2,
                        std::max(usable.x + fw / 2, usable.x + usable.w - lw * z - fw / 2));
        ny = std::clamp(ny, usable.y + top,
                        std::max(usable.y + top, usable.y + usable.h - lh * z - (fh - top)));
        SDL_SetWindowPosition(window, nx, ny);
    }
    return true;
}

void SdlWindow::setFillScreen(bool on) {
    fill = on;
    eventsSinceFrame = true;
}

void SdlWindow::setBanner(const std::string& text) {
    if (text == banner) return;
    banner = text;
    eventsSinceFrame = true;
}

void SdlWindow::setNote(const std::string& text) {
    if (text == note) return;
    note = text;
    eventsSinceFrame = true;
}

void SdlWindow::destroy() {
    if (imguiBackends) {
        ImGui::SetCurrentContext(imgui);
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        imguiBackends = false;
    }
    if (imgui) {
        ImGui::DestroyContext(imgui);
        imgui = nullptr;
        font = nullptr;
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    textureW = textureH = 0;
}

void SdlWindow::logicalSize(int& w, int& h) const {
    // Full screen shows the window's own screen, scaled: the same logical size.
    w = options.clientWidth;
    h = options.clientHeight + (hasMenu ? kMenuBarHeight : 0);
}

void SdlWindow::clientSize(int& width, int& height) const {
    width = full ? kFullScreenWidth : options.clientWidth;
    height = full ? kFullScreenHeight : options.clientHeight;
}

void SdlWindow::layout() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    screen = platform::screenLayout(ww, wh, options.clientWidth, options.clientHeight,
                                    hasMenu ? kMenuBarHeight : 0, full, fill);
    if (std::fabs(screen.scale - scale) > 0.001f) rebuildFonts(screen.scale);
}

bool SdlWindow::setFullScreen(bool on) {
    if (!window) return false;
    if (on == full) return true;
    if (on) {
        SDL_GetWindowPosition(window, &windowedX, &windowedY);
        windowedPlaceKnown = true;
    }
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        // The main window asks again on every pass until it works: say it once.
        if (!fullScreenFailureReported)
            std::fprintf(stderr, "zorvik: full screen unavailable: %s\n", SDL_GetError());
        fullScreenFailureReported = true;
        return false;
    }
    fullScreenFailureReported = false;
    full = on;
    eventsSinceFrame = true;
    if (!on) {
        int lw = 0, lh = 0;
        logicalSize(lw, lh);
        SDL_SetWindowSize(window, lw * zoomLevel, lh * zoomLevel);
        // Back where it stood, not where the window manager would place a new window.
        if (windowedPlaceKnown) SDL_SetWindowPosition(window, windowedX, windowedY);
    }
    return true;
}

float SdlWindow::toScreenX(float lx) const {
    return float(screen.client.x) + (lx - float(screen.originX)) * scale;
}

float SdlWindow::toScreenY(float ly) const {
    return float(screen.client.y) + (ly - float(screen.originY)) * scale;
}

void SdlWindow::upload(const uint32_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return;
    if (!texture || textureW != width || textureH != height) {
        if (texture) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    width, height);
        if (!texture) return;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        textureW = width;
        textureH = height;
    }
    SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
}

void SdlWindow::present(const uint32_t* pixels, int width, int height, int x, int y) {
    if (!window) return;
    if (!pixels || width <= 0 || height <= 0) {
        pixels = nullptr;
        width = height = 0;
    }
    size_t count = size_t(width) * size_t(height);
    bool samePicture = width == pictureW && height == pictureH && x == pictureX && y == pictureY &&
                       lastPixels.size() == count &&
                       (count == 0 || std::memcmp(lastPixels.data(), pixels, count * 4) == 0);
    if (!samePicture) {
        // Kept so that dialogs, and a renderer that lost its texture, can show it again.
        lastPixels.assign(pixels, pixels + count);
        upload(pixels, width, height);
        pictureW = width;
        pictureH = height;
        pictureX = x;
        pictureY = y;
    }
    // Inside a dialog's frame the dialog draws; a present from it only refreshes the picture.
    if (inModal || inFrame) return;
    // The pass is over, drawn or not: the next pass takes new events.
    pumped = false;
    // An unchanged picture with no input since the last frame looks exactly like the last
    // frame: skip it. ImGui gets a few frames after any input to settle hover and popups.
    uint32_t now = SDL_GetTicks();
    // Under a banner (the paused game) the picture is still by design: only input redraws,
    // so a paused program costs next to nothing.
    if (samePicture && !eventsSinceFrame && settleFrames == 0 &&
        (now - lastFrameMs < 500 || !banner.empty()))
        return;
    if (eventsSinceFrame)
        settleFrames = 3;
    else if (settleFrames > 0)
        --settleFrames;
    drawFrame(true, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace platform::sdl

}  // namespace zorvik
