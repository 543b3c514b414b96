// SDL's events as the window's own: what the game, the menu, the buttons and the
// full-screen logic see of the keyboard, the mouse and the window manager.
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_signals.h"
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
                        if ((ww != lw * zoomLevel || wh != lh * zoomLevel) &&
                            !(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED))
                            SDL_SetWindowSize(window, lw * zoomLevel, lh * zoomLevel);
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
            if (int key = virtualKeyFor(e.key.keysym.sym)) {
                const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
                for (const Shortcut& s : options.shortcuts)
                    if (s.key == key && s.ctrl == ctrl)
                        out.push_back({T::MenuCommand, s.command, 0});
            }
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
    // What the last dialog frame held back: the keys are up (or down) for the chrome too.
    for (SDL_Event& r : heldEvents) ImGui_ImplSDL2_ProcessEvent(&r);
    heldEvents.clear();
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
    // A termination signal closes the window once, as the close box would.
    if (events.empty() && terminationRequested() && !terminationSeen) {
        terminationSeen = true;
        events.push_back({WindowEvent::Type::Close, 0, 0});
    }
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

}  // namespace platform::sdl

}  // namespace zorvik
