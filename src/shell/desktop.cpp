// The desktop around the game: zoom and full screen kept in the settings, pause, the
// player's controls and screenshots.
#include "shell/desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "game/bar_game.h"
#include "graphics/image.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/keyboard.h"
#include "platform/pictures.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "shell/commands.h"
#include "shell/settings_store.h"
#include "shell/watching.h"
#include "ui/command_ids.h"
#include "ui/controls_dialog.h"
#include "ui/main_window.h"
#include "ui/text_table.h"

namespace zorvik {

namespace {

// How long a note stays up; desktopPassStart takes it down.
constexpr uint32_t kNoteMs = 3000;

bool autoPause = true;
// The full screen state as last loaded or stored, so that a pass writes the setting only after a
// change.
bool fullScreenSaved = false;
bool noteShown = false;
uint32_t noteShownAt = 0;
int zoomListLargest = 0;  // the largest zoom the Zoom list offers; 0 before it is built

// A dword that may be absent: the defaults of these values are not 0.
bool readValue(const char* name, uint32_t& out) {
    // Without an open key or a registry the value counts as absent; out is written only on
    // success, so callers test the result before using it.
    if (!settings.key || !platform::services().registry) return false;
    // Zeroed first, so bytes the query does not fill read as 0.
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint32_t size = sizeof bytes;
    if (!platform::registry().queryValue(settings.key, name, nullptr, bytes, &size)) return false;
    out = le::read32(bytes);
    return true;
}

// Null while there is no main window or it has no handle, so callers test it.
platform::Window* window() { return mainWindow ? mainWindow->handle() : nullptr; }

platform::MenuItem* menuItem(uint16_t id) {
    platform::Window* w = window();
    platform::Menu* menu = w ? w->menu() : nullptr;
    return menu ? menu->findById(id) : nullptr;
}

// An id without a menu item is passed over, so callers need not know whether the menu exists.
void check(uint16_t id, bool on) {
    if (platform::MenuItem* item = menuItem(id)) item->checked = on;
}

// The menu that holds the item, searched through every popup.
platform::Menu* menuHolding(platform::Menu& menu, uint16_t id) {
    // Depth first, returning the popup that directly holds the item rather than the item itself,
    // so the caller can remove and append its neighbours.
    for (platform::MenuItem& item : menu.items) {
        if (item.id == id) return &menu;
        if (item.submenu)
            if (platform::Menu* m = menuHolding(*item.submenu, id)) return m;
    }
    return nullptr;
}

void showZoom() {
    platform::Window* w = window();
    if (!w) return;
    // Goes through the whole id range, so the old tick goes as the new one is set. At zoom 3 only
    // kZoom1 + 2 is ticked.
    for (uint16_t id = command::kZoom1; id <= command::kZoomLast; ++id)
        check(id, id - command::kZoom1 + 1 == w->zoom());
}

void setZoom(int zoom, bool automatic) {
    platform::Window* w = window();
    if (!w) return;
    w->setZoom(zoom);
    // Stores the zoom read back from the window, not the one asked for. An automatic zoom is
    // stored as 0, which loadDesktopSettings reads as no particular zoom wanted.
    settings.writeDword(kZoomValue, automatic ? 0u : uint32_t(w->zoom()));
    showZoom();
}

// A new note replaces the one on show and starts its time afresh.
void showNote(const std::string& text) {
    if (platform::Window* w = window()) w->setNote(text);
    noteShown = true;
    noteShownAt = platform::clock().nowMs();
}

bool debugLog() {
    // The environment is read on the first call only; a later change has no effect.
    static const bool on = std::getenv("ZORVIK_DEBUG") != nullptr;
    return on;
}

// Does nothing without a game or when it is already paused, so the sound, banner and menu tick
// change once per pause. resumeGame undoes the same steps.
void pauseGame() {
    if (!game || game->isPaused()) return;
    game->pause();
    if (debugLog()) std::fprintf(stderr, "zorvik: paused\n");
    if (platform::Audio* audio = platform::audio()) audio->pauseAll(true);
    if (platform::Window* w = window()) w->setBanner(textTable.lookup("[paused]"));
    check(command::kPause, true);
}

void resumeGame() {
    if (!game || !game->isPaused()) return;
    game->resume();
    if (debugLog()) std::fprintf(stderr, "zorvik: resumed\n");
    if (platform::Audio* audio = platform::audio()) audio->pauseAll(false);
    if (platform::Window* w = window()) w->setBanner("");
    check(command::kPause, false);
}

void takeScreenshot() {
    if (!mainWindow || !mainWindow->picture) return;
    const Image& picture = *mainWindow->picture;
    platform::Pictures* pictures = platform::services().pictures;
    // The reason given when there is no picture service or the picture is empty.
    std::string where = "this system keeps no pictures";
    bool saved = false;
    if (pictures && picture.width > 0 && picture.height > 0 && !picture.pixels.empty()) {
        // Twice the size, each pixel a 2 × 2 block: crisp on today's screens.
        const int w = picture.width * 2, h = picture.height * 2;
        // Both factors are widened before multiplying, so the product is not computed as an int.
        std::vector<uint32_t> big(size_t(w) * size_t(h));
        // Halving the target coordinates picks the source pixel: x = 5, y = 3 reads column 2 of
        // row 1.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                big[size_t(y) * size_t(w) + size_t(x)] =
                    picture.pixels[size_t(y / 2) * size_t(picture.width) + size_t(x / 2)];
        saved = pictures->save(big.data(), w, h, where);
    }
    if (!saved) std::fprintf(stderr, "zorvik: no screenshot: %s\n", where.c_str());
    // The player gets a note either way; only a failure also goes to standard error.
    showNote(std::string(textTable.lookup(saved ? "[shot_saved]" : "[shot_failed]")) + " " + where);
}

}  // namespace

bool gamePaused() { return game && game->isPaused(); }

void loadDesktopSettings(MainWindow& w) {
    uint32_t value = 0;
    // An absent value, or one of 64 or more, counts as 0, the same as a stored automatic zoom.
    w.zoomWanted = readValue(kZoomValue, value) && value < 64 ? int(value) : 0;
    w.fullScreenWanted = readValue(kFullScreenValue, value) && value == 1;
    fullScreenSaved = w.fullScreenWanted;
    noteShown = false;
    // Keeps desktopPassStart from rebuilding the Zoom list until setUpDesktopMenu has built it
    // once.
    zoomListLargest = 0;
    w.fillScreen = readValue(kFillValue, value) && value == 1;
    // On unless a stored 0 says otherwise; the other switches here are off unless a stored 1 turns
    // them on.
    autoPause = !readValue(kAutoPauseValue, value) || value != 0;
    attractSound = readValue(kAttractSoundValue, value) && value == 1;
    platform::Controls controls = platform::Controls::defaults();
    if (const char* text = settings.readString(kControlsValue)) {
        if (!platform::Controls::decode(text, controls)) {
            std::fprintf(stderr, "zorvik: the stored controls are damaged; using the defaults\n");
            // Set again because a failed decode may have changed some of the controls already.
            controls = platform::Controls::defaults();
        }
    }
    platform::keyboard().setControls(controls);

    using platform::vk::Add;
    namespace vk = platform::vk;
    // The flag marks the shortcuts that need Ctrl. Plus, minus and zero are listed twice, for the
    // main keys and the number pad.
    w.shortcuts = {
        {vk::F12, false, command::kScreenshot},   {vk::Plus, true, command::kZoomIn},
        {vk::Add, true, command::kZoomIn},        {vk::Minus, true, command::kZoomOut},
        {vk::Subtract, true, command::kZoomOut},  {vk::Digit0, true, command::kZoomReset},
        {vk::Numpad0, true, command::kZoomReset},
    };
}

// Also called again when the largest fitting zoom changes, so it must give the same menu however
// often it runs: old zoom entries go before new ones are added.
void setUpDesktopMenu(MainWindow& w) {
    platform::Window* handle = w.handle();
    platform::Menu* top = handle ? handle->menu() : nullptr;
    if (!top) return;
    // The Zoom popup lists 1× up to the largest zoom that fits this desktop.
    if (platform::Menu* zoom = menuHolding(*top, command::kZoom1)) {
        // After an erase the next item slides into place i, so i moves on only when the item is
        // kept.
        for (size_t i = 0; i < zoom->items.size();) {
            const uint16_t id = zoom->items[i].id;
            if (id >= command::kZoom1 && id <= command::kZoomLast)
                zoom->items.erase(zoom->items.begin() + long(i));
            else
                ++i;
        }
        // Text that starts with a bracket is a text table key. Once replaced it normally no longer
        // does, so a second run leaves it alone.
        for (platform::MenuItem& item : zoom->items)
            if (item.text.size() > 2 && item.text.front() == '[')
                item.text = textTable.lookup(item.text.c_str());
        // The list is also limited by the number of zoom ids set aside for it.
        const int largest = std::min(handle->maxZoom(), command::kZoomLast - command::kZoom1 + 1);
        // Keeps the window's own figure, not the capped one: desktopPassStart compares it with
        // maxZoom(), and a capped value would differ on every pass and rebuild the menu each time.
        zoomListLargest = handle->maxZoom();
        for (int z = 1; z <= largest; ++z) {
            platform::MenuItem item;
            item.text = std::to_string(z) + "\xD7";  // Latin-1 multiplication sign
            item.id = uint16_t(command::kZoom1 + z - 1);
            zoom->items.push_back(std::move(item));
        }
    }
    // The zoom entries are new, so the current one has to be ticked again.
    showZoom();
    check(command::kFillScreen, w.fillScreen);
    check(command::kAutoPause, autoPause);
    check(command::kAttractSound, attractSound);
    check(command::kPause, false);
}

void desktopPassStart() {
    if (!game || !mainWindow) return;
    // A screen added, removed or resized, or the window moved to another one: the Zoom list
    // follows what fits now, and a zoom that no longer fits gives way.
    if (platform::Window* w = mainWindow->handle();
        w && w->exists() && zoomListLargest != 0 && w->maxZoom() != zoomListLargest) {
        // The list is rebuilt first, so that the tick setZoom places falls on the new entries.
        // With zoom 4 and room for 3, the window goes to 3 and the setting to 0, automatic.
        setUpDesktopMenu(*mainWindow);
        if (w->zoom() > w->maxZoom()) setZoom(w->maxZoom(), true);
    }
    platform::Keyboard& keys = platform::keyboard();
    const int pauseKey = platform::actionKey(platform::Action::Pause);
    const bool backgrounded = mainWindow->focusLost;
    // Cleared on each pass, even when it leads to no pause, so that an old loss of focus cannot
    // pause a game later on.
    mainWindow->focusLost = false;
    // Only a fresh press counts (bit 0), so a held key does not pause and resume by turns.
    const bool pausePressed = (keys.asyncKeyState(pauseKey) & 1) != 0;
    if (!game->isPaused()) {
        // Guests should not give up while the player is in another program.
        if (!game->idle && (pausePressed || (backgrounded && autoPause))) pauseGame();
    } else if (game->idle || pausePressed || (keys.asyncKeyState(platform::vk::Space) & 1) != 0) {
        // A key resumes; so does a new game begun while paused.
        resumeGame();
    }

    // Full screen is switched elsewhere, so a change is noticed here by comparison. A change that
    // comes with quitting is not stored.
    if (mainWindow->fullScreenActive != fullScreenSaved && !mainWindow->isQuitting()) {
        fullScreenSaved = mainWindow->fullScreenActive;
        settings.writeDword(kFullScreenValue, fullScreenSaved ? 1u : 0u);
    }
    if (noteShown && platform::clock().nowMs() - noteShownAt >= kNoteMs) {
        noteShown = false;
        if (platform::Window* w = window()) w->setNote("");
    }
}

void desktopNote(const std::string& text) { showNote(text); }

// Returns true when the id is one of the desktop's, even if there was no window to act on, and
// false for any other id.
bool desktopCommand(uint16_t id) {
    platform::Window* w = window();
    if (id >= command::kZoom1 && id <= command::kZoomLast) {
        // The zoom ids are consecutive, so the distance from kZoom1 plus 1 is the zoom.
        setZoom(id - command::kZoom1 + 1, false);
        return true;
    }
    switch (id) {
        case command::kZoomIn:
            if (w) setZoom(w->zoom() + 1, false);
            return true;
        case command::kZoomOut:
            if (w) setZoom(w->zoom() - 1, false);
            return true;
        case command::kZoomReset:
            // Stored as automatic, so no fixed size is kept for the next start.
            if (w) setZoom(w->maxZoom(), true);
            return true;
        // The new state is the opposite of the menu's tick; a missing item counts as unticked and
        // turns filling on.
        case command::kFillScreen: {
            const bool on =
                !(menuItem(command::kFillScreen) && menuItem(command::kFillScreen)->checked);
            mainWindow->fillScreen = on;
            if (w) w->setFillScreen(on);
            check(command::kFillScreen, on);
            settings.writeDword(kFillValue, on ? 1u : 0u);
            return true;
        }
        // Resumes a paused game, but pauses only one in progress: on an idle game the command does
        // nothing.
        case command::kPause:
            if (gamePaused())
                resumeGame();
            else if (game && !game->idle)
                pauseGame();
            return true;
        case command::kAutoPause:
            autoPause = !autoPause;
            check(command::kAutoPause, autoPause);
            settings.writeDword(kAutoPauseValue, autoPause ? 1u : 0u);
            return true;
        case command::kAttractSound:
            attractSound = !attractSound;
            check(command::kAttractSound, attractSound);
            settings.writeDword(kAttractSoundValue, attractSound ? 1u : 0u);
            return true;
        case command::kScreenshot: takeScreenshot(); return true;
        case command::kControls: {
            platform::Keyboard& keys = platform::keyboard();
            // The dialog works on a copy, taken from the defaults when the keyboard has no
            // controls set. The keyboard and the setting change only if the dialog returns true.
            platform::Controls controls =
                keys.controls() ? *keys.controls() : platform::Controls::defaults();
            if (runControlsDialog(controls)) {
                keys.setControls(controls);
                settings.writeString(kControlsValue, controls.encode().c_str());
            }
            if (game) game->rebase();  // the time in the dialog is not caught up
            return true;
        }
        default: return false;
    }
}

}  // namespace zorvik
