// The window's chrome, drawn with Dear ImGui: the classic style and its fonts, the menu
// bar and its popups, the button column, and the frame that puts them over the picture.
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

}  // namespace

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

void SdlWindow::modalFrame(const std::function<void()>& drawOverlay) {
    if (!window || inFrame) return;
    inModal = true;
    ImGui::SetCurrentContext(imgui);
    ImGuiIO& io = ImGui::GetIO();
    // This ImGui reads a key's state once per frame and drops text that no field takes, so
    // the events are handed to it between frames as a typist made them: a key's second
    // change within a frame (a quick tap's release, or the next tap of the same key) waits
    // for the next frame with everything after it, the keys after a Tab wait until the
    // focus has moved, and text waits a few frames while no field has the keyboard yet.
    const bool textWaits = !io.WantTextInput && textHeldFrames < kTextHoldFrames;
    bool textHeld = false;
    SDL_Scancode changed[16];
    int changedCount = 0;
    SDL_Event e;
    for (;;) {
        if (!heldEvents.empty()) {
            e = heldEvents.front();
            heldEvents.pop_front();
        } else if (!SDL_PollEvent(&e)) {
            break;
        }
        const bool key = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
        bool wait = false;
        if (key && !e.key.repeat) {
            const SDL_Scancode code = e.key.keysym.scancode;
            wait = changedCount == 16 ||
                   std::find(changed, changed + changedCount, code) != changed + changedCount;
            if (!wait) changed[changedCount++] = code;
        } else if (e.type == SDL_TEXTINPUT && textWaits) {
            wait = textHeld = true;
        }
        if (wait) {
            heldEvents.push_front(e);
            break;
        }
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (key) {
            // The modifiers as they were with this key, not as they are by now.
            const Uint16 mod = e.key.keysym.mod;
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            io.KeySuper = (mod & KMOD_GUI) != 0;
        }
        bool close = e.type == SDL_QUIT ||
                     (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
        if (close)
            closeRequested = true;
        else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
            std::vector<WindowEvent> ignored;
            translate(e, ignored);
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_TAB) break;
    }
    textHeldFrames = textHeld ? textHeldFrames + 1 : 0;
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

void SdlWindow::drawBanner() {
    if ((banner.empty() && note.empty()) || !font || pictureW <= 0 || pictureH <= 0) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float x0 = toScreenX(float(pictureX)), y0 = toScreenY(float(pictureY));
    const float w = float(pictureW) * scale, h = float(pictureH) * scale;
    if (!banner.empty()) {
        // A dark band across the middle of the frozen picture, its text twice the menu's.
        const std::string text = toUtf8(banner);
        float size = ImGui::GetFontSize() * 2.0f;
        ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
        if (extent.x > w * 0.94f) {
            // A long band (a replay's keys) shrinks to fit the picture's width.
            size *= w * 0.94f / extent.x;
            extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
        }
        const float bandH = std::round(extent.y * 1.8f);
        const float top = std::round(y0 + (h - bandH) * 0.5f);
        dl->AddRectFilled(ImVec2(x0, top), ImVec2(x0 + w, top + bandH), IM_COL32(0, 0, 0, 170));
        dl->AddText(font, size,
                    ImVec2(std::round(x0 + (w - extent.x) * 0.5f),
                           std::round(top + (bandH - extent.y) * 0.5f)),
                    rgb(0xFF, 0xFF, 0xFF), text.c_str());
    }
    if (!note.empty()) {
        const std::string text = toUtf8(note);
        const float size = ImGui::GetFontSize();
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, w, text.c_str());
        const float pad = 4.0f * scale;
        const ImVec2 p0(x0 + pad, std::round(y0 + h - extent.y - 3 * pad));
        dl->AddRectFilled(p0, ImVec2(p0.x + extent.x + 2 * pad, p0.y + extent.y + 2 * pad),
                          IM_COL32(0, 0, 0, 170));
        dl->AddText(font, size, ImVec2(p0.x + pad, p0.y + pad), rgb(0xFF, 0xFF, 0xFF), text.c_str(),
                    nullptr, w);
    }
}

void SdlWindow::drawFrame(bool interactive, const std::function<void()>* overlay,
                          std::vector<uint32_t>* readBack, int* readW, int* readH) {
    inFrame = true;
    ImGui::SetCurrentContext(imgui);
    layout();  // between frames: fonts may be rebuilt here
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(float(screen.screen.x), float(screen.screen.y)));
    ImGui::SetNextWindowSize(ImVec2(float(screen.screen.w), float(screen.screen.h)));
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
    drawBanner();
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
