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

constexpr float kFontPixels = 13.0f;
// Menu popups, in logical pixels.
constexpr float kPopupPaddingX = 8.0f;
constexpr float kPopupPaddingY = 3.0f;
constexpr float kPopupMinWidth = 150.0f;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

ImU32 rgb(uint8_t r, uint8_t g, uint8_t b) { return IM_COL32(r, g, b, 255); }

void classicStyle(ImGuiStyle& style) {
    style = ImGuiStyle();
    ImGui::StyleColorsLight(&style);
    style.WindowRounding = 0;
    style.FrameRounding = 0;
    style.PopupRounding = 0;
    style.WindowBorderSize = 0;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(6, 3);  // menu bar: 13 + 2 × 3 = 19 logical pixels
    style.ItemSpacing = ImVec2(8, 4);
    style.WindowPadding = ImVec2(0, 0);
    ImVec4* c = style.Colors;
    c[ImGuiCol_MenuBarBg] = ImVec4(0.83f, 0.82f, 0.78f, 1.0f);
    c[ImGuiCol_PopupBg] = ImVec4(0.94f, 0.93f, 0.91f, 1.0f);
    // A light highlight: the texts stay black, and black on dark blue cannot be read.
    c[ImGuiCol_Header] = ImVec4(0.70f, 0.80f, 0.95f, 1.0f);
    c[ImGuiCol_HeaderHovered] = ImVec4(0.70f, 0.80f, 0.95f, 1.0f);
    c[ImGuiCol_HeaderActive] = ImVec4(0.70f, 0.80f, 0.95f, 1.0f);
    c[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
    c[ImGuiCol_TextDisabled] = ImVec4(0.5f, 0.5f, 0.5f, 1);
}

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

    int lw = 0, lh = 0;
    logicalSize(lw, lh);
    SDL_DisplayMode desktop{};
    integerScale = SDL_GetDesktopDisplayMode(0, &desktop) == 0
                       ? windowScaleFor(desktop.w, desktop.h, lw, lh)
                       : 1;

    // Resizable only so that window managers offer the maximise button, which switches to
    // full screen; the size itself is held fixed (see translate).
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              lw * integerScale, lh * integerScale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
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

    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    return true;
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
    w = full ? kFullScreenWidth : options.clientWidth;
    h = (full ? kFullScreenHeight : options.clientHeight) + (hasMenu ? kMenuBarHeight : 0);
}

void SdlWindow::clientSize(int& width, int& height) const {
    width = full ? kFullScreenWidth : options.clientWidth;
    height = full ? kFullScreenHeight : options.clientHeight;
}

void SdlWindow::layout() {
    int ww = 0, wh = 0, lw = 0, lh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    logicalSize(lw, lh);
    viewRect = letterbox(ww, wh, lw, lh);
    float s = viewRect.w > 0 ? float(viewRect.w) / float(lw) : 1.0f;
    if (std::fabs(s - scale) > 0.001f) rebuildFonts(s);
}

void SdlWindow::rebuildFonts(float newScale) {
    scale = newScale;
    ImGuiIO& io = ImGui::GetIO();
    // Text is rasterised for the scale it is shown at, so it stays sharp; on a display
    // whose pixels are finer than window units the atlas is finer still.
    int ww = 0, dw = 0, wh = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &dw, &dh);
    float density = ww > 0 && dw > 0 ? float(dw) / float(ww) : 1.0f;

    io.Fonts->Clear();
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    float pixels = std::round(kFontPixels * scale * density);
    font = nullptr;
    if (FILE* f = std::fopen(kFontFile, "rb")) {
        std::fclose(f);
        font = io.Fonts->AddFontFromFileTTF(kFontFile, pixels, &config,
                                            io.Fonts->GetGlyphRangesDefault());
    }
    if (!font) {
        ImFontConfig fallback;
        fallback.SizePixels = pixels;
        font = io.Fonts->AddFontDefault(&fallback);
    }
    io.FontGlobalScale = 1.0f / density;
    if (imguiBackends) {
        ImGui_ImplSDLRenderer_DestroyFontsTexture();
        ImGui_ImplSDLRenderer_CreateFontsTexture();
    }
    classicStyle(ImGui::GetStyle());
    ImGui::GetStyle().ScaleAllSizes(scale);
}

bool SdlWindow::isForeground() {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlWindow::translate(const SDL_Event& e, std::vector<WindowEvent>& out) {
    using T = WindowEvent::Type;
    switch (e.type) {
        case SDL_QUIT: out.push_back({T::Close, 0, 0}); break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != SDL_GetWindowID(window)) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: out.push_back({T::Close, 0, 0}); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({T::Activated, 0, 0}); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({T::Deactivated, 0, 0}); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised = true;
                    out.push_back({T::Minimised, 0, 0});
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // Also sent after the maximise below is undone; only a minimised window restores.
                    if (minimised) {
                        minimised = false;
                        out.push_back({T::Restored, 0, 0});
                    }
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // The window is never maximised: the maximise button switches full screen.
                    SDL_RestoreWindow(window);
                    out.push_back({T::MaximiseToggle, 0, 0});
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (!full) {
                        int lw = 0, lh = 0, ww = 0, wh = 0;
                        logicalSize(lw, lh);
                        SDL_GetWindowSize(window, &ww, &wh);
                        // The window is fixed in size; a window manager that insists gets the
                        // picture letterboxed instead.
                        if ((ww != lw * integerScale || wh != lh * integerScale) &&
                            !(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED))
                            SDL_SetWindowSize(window, lw * integerScale, lh * integerScale);
                    }
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11 ||
                ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                 (e.key.keysym.mod & KMOD_ALT)))
                out.push_back({T::MaximiseToggle, 0, 0});
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The picture texture may have lost its pixels; upload the kept copy again.
            textureW = textureH = 0;
            if (texture) SDL_DestroyTexture(texture);
            texture = nullptr;
            if (!lastPixels.empty()) upload(lastPixels.data(), pictureW, pictureH);
            break;
        default: break;
    }
}

void SdlWindow::pump() {
    pumped = true;
    ImGui::SetCurrentContext(imgui);
    std::vector<WindowEvent> batch;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        translate(e, batch);
        eventsSinceFrame = true;
    }
    // A minimise also takes the focus away; the full-screen state must be noted before the
    // focus loss leaves full screen, or restoring could not resume it.
    auto m = std::find_if(batch.begin(), batch.end(), [](const WindowEvent& w) {
        return w.type == WindowEvent::Type::Minimised;
    });
    if (m != batch.end()) {
        WindowEvent minimise = *m;
        batch.erase(m);
        auto firstLoss = std::find_if(batch.begin(), batch.end(), [](const WindowEvent& w) {
            return w.type == WindowEvent::Type::Deactivated;
        });
        batch.insert(firstLoss, minimise);
    }
    events.insert(events.end(), batch.begin(), batch.end());
}

bool SdlWindow::pollEvent(WindowEvent& event) {
    if (!window) return false;
    if (events.empty() && !pumped) pump();
    if (events.empty() && closeRequested) {
        closeRequested = false;
        events.push_back({WindowEvent::Type::Close, 0, 0});
    }
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

bool SdlWindow::setFullScreen(bool on) {
    if (!window) return false;
    if (on == full) return true;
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
        SDL_SetWindowSize(window, lw * integerScale, lh * integerScale);
    }
    return true;
}

ButtonHandle SdlWindow::createButton(const std::string& caption, int x, int y, int width,
                                     int height, bool multiline) {
    eventsSinceFrame = true;  // the chrome changed: the next present draws
    buttons.push_back(Button{toUtf8(caption), x, y, width, height, multiline});
    return ButtonHandle(buttons.size());
}

void SdlWindow::setButtonText(ButtonHandle handle, const std::string& caption) {
    if (handle < 1 || handle > buttons.size()) return;
    buttons[handle - 1].caption = toUtf8(caption);
    eventsSinceFrame = true;
}

void SdlWindow::moveButton(ButtonHandle handle, int x, int y, int width, int height) {
    if (handle < 1 || handle > buttons.size()) return;
    Button& b = buttons[handle - 1];
    eventsSinceFrame = true;
    b.x = x;
    b.y = y;
    b.width = width;
    b.height = height;
}

float SdlWindow::toScreenX(float lx) const { return float(viewRect.x) + lx * scale; }

float SdlWindow::toScreenY(float ly) const {
    return float(viewRect.y) + (ly + (hasMenu ? kMenuBarHeight : 0)) * scale;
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
    if (samePicture && !eventsSinceFrame && settleFrames == 0 && now - lastFrameMs < 500) return;
    if (eventsSinceFrame)
        settleFrames = 3;
    else if (settleFrames > 0)
        --settleFrames;
    drawFrame(true, nullptr, nullptr, nullptr, nullptr);
}

void SdlWindow::modalFrame(const std::function<void()>& drawOverlay) {
    if (!window || inFrame) return;
    inModal = true;
    ImGui::SetCurrentContext(imgui);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        bool close = e.type == SDL_QUIT ||
                     (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
        if (close)
            closeRequested = true;
        else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            std::vector<WindowEvent> ignored;
            translate(e, ignored);
        }
    }
    drawFrame(false, &drawOverlay, nullptr, nullptr, nullptr);
    inModal = false;
}

bool SdlWindow::capture(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!window || inFrame) return false;
    drawFrame(true, nullptr, &pixels, &width, &height);
    return !pixels.empty();
}

void SdlWindow::drawMenu(Menu& menu, bool topLevel) {
    for (size_t i = 0; i < menu.items.size(); ++i) {
        MenuItem& item = menu.items[i];
        ImGui::PushID(int(i));
        std::string label = toUtf8(item.text);
        if (item.submenu) {
            // The chrome window has no padding of its own; a popup needs some, and room
            // between its texts and their check marks.
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                                ImVec2(kPopupPaddingX * scale, kPopupPaddingY * scale));
            ImGui::SetNextWindowSizeConstraints(ImVec2(kPopupMinWidth * scale, 0.0f),
                                                ImVec2(FLT_MAX, FLT_MAX));
            bool open = ImGui::BeginMenu(label.c_str(), !item.grayed);
            ImGui::PopStyleVar();
            if (open) {
                drawMenu(*item.submenu, false);
                ImGui::EndMenu();
            }
        } else if (item.id == 0 && label.empty() && !topLevel) {
            ImGui::Separator();
        } else if (ImGui::MenuItem(label.c_str(), nullptr, item.checked, !item.grayed)) {
            events.push_back({WindowEvent::Type::MenuCommand, item.id, 0});
        }
        ImGui::PopID();
    }
}

void SdlWindow::drawButton(size_t index, bool interactive) {
    const Button& b = buttons[index];
    ImVec2 p0(toScreenX(float(b.x)), toScreenY(float(b.y)));
    ImVec2 size(float(b.width) * scale, float(b.height) * scale);
    if (size.x < 1 || size.y < 1) return;
    ImVec2 p1(p0.x + size.x, p0.y + size.y);

    ImGui::SetCursorScreenPos(p0);
    ImGui::PushID(int(index));
    bool clicked = ImGui::InvisibleButton("button", size);
    bool pressed = interactive && ImGui::IsItemActive() && ImGui::IsItemHovered();
    bool hovered = interactive && ImGui::IsItemHovered();
    ImGui::PopID();
    if (clicked && interactive)
        events.push_back({WindowEvent::Type::ButtonClick, 0, ButtonHandle(index + 1)});

    // A raised push button: light top-left edge, dark bottom-right edge, sunken when held.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float e = std::max(1.0f, std::floor(scale));
    ImU32 face = hovered ? rgb(0xDE, 0xDB, 0xD4) : rgb(0xD4, 0xD0, 0xC8);
    ImU32 light = pressed ? rgb(0x40, 0x40, 0x40) : rgb(0xFF, 0xFF, 0xFF);
    ImU32 dark = pressed ? rgb(0xFF, 0xFF, 0xFF) : rgb(0x40, 0x40, 0x40);
    dl->AddRectFilled(p0, p1, face);
    dl->AddRectFilled(p0, ImVec2(p1.x, p0.y + e), light);
    dl->AddRectFilled(p0, ImVec2(p0.x + e, p1.y), light);
    dl->AddRectFilled(ImVec2(p0.x, p1.y - e), p1, dark);
    dl->AddRectFilled(ImVec2(p1.x - e, p0.y), p1, dark);

    if (b.caption.empty() || !font) return;
    float pad = 4.0f * scale;
    float shift = pressed ? e : 0.0f;
    float fontSize = ImGui::GetFontSize();
    std::string text = b.caption;
    float wrap = 0.0f;
    if (b.multiline) {
        wrap = size.x - 2 * pad;
    } else {
        std::replace(text.begin(), text.end(), '\n', ' ');  // one line, as created
    }
    ImVec2 extent = font->CalcTextSizeA(fontSize, FLT_MAX, wrap, text.c_str());
    ImVec2 at(p0.x + pad + shift, std::round(p0.y + (size.y - extent.y) * 0.5f + shift));
    dl->PushClipRect(ImVec2(p0.x + e, p0.y + e), ImVec2(p1.x - e, p1.y - e), true);
    dl->AddText(font, fontSize, at, interactive ? rgb(0, 0, 0) : rgb(0x80, 0x80, 0x80),
                text.c_str(), nullptr, wrap);
    dl->PopClipRect();
}

void SdlWindow::drawFrame(bool interactive, const std::function<void()>* overlay,
                          std::vector<uint32_t>* readBack, int* readW, int* readH) {
    inFrame = true;
    ImGui::SetCurrentContext(imgui);
    layout();  // between frames: fonts may be rebuilt here
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(float(viewRect.x), float(viewRect.y)));
    ImGui::SetNextWindowSize(ImVec2(float(viewRect.w), float(viewRect.h)));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                             ImGuiWindowFlags_NoScrollWithMouse |
                             (hasMenu ? ImGuiWindowFlags_MenuBar : 0);
    ImGui::Begin("##chrome", nullptr, flags);
    if (!interactive) ImGui::BeginDisabled();
    if (hasMenu && ImGui::BeginMenuBar()) {
        drawMenu(ownMenu, true);
        ImGui::EndMenuBar();
    }
    for (size_t i = 0; i < buttons.size(); ++i) drawButton(i, interactive);
    if (!interactive) ImGui::EndDisabled();
    ImGui::End();
    if (overlay && *overlay) (*overlay)();
    ImGui::Render();

    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture && pictureW > 0 && pictureH > 0) {
        // ImGui units → renderer pixels (they differ on high-density displays).
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        float fx = ww > 0 ? float(ow) / float(ww) : 1.0f;
        float fy = wh > 0 ? float(oh) / float(wh) : 1.0f;
        SDL_Rect dst{int(std::lround(toScreenX(float(pictureX)) * fx)),
                     int(std::lround(toScreenY(float(pictureY)) * fy)),
                     int(std::lround(float(pictureW) * scale * fx)),
                     int(std::lround(float(pictureH) * scale * fy))};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());

    if (readBack) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        readBack->assign(size_t(std::max(ow, 0)) * size_t(std::max(oh, 0)), 0);
        if (readBack->empty() || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                      readBack->data(), ow * 4) != 0)
            readBack->clear();
        if (readW) *readW = ow;
        if (readH) *readH = oh;
    }
    SDL_RenderPresent(renderer);
    pumped = false;
    eventsSinceFrame = false;
    lastFrameMs = SDL_GetTicks();
    inFrame = false;
}

}  // namespace platform::sdl

}  // namespace zorvik
