#pragma once
#include <cstdint>
#include <string>

namespace zorvik {

class MainWindow;

// What a desktop player expects around the game: the window's zoom and full screen kept in
// the settings, pause (by key, menu, or when the window goes to the background), the
// player's controls, and screenshots. The entry point calls these at their places.
void loadDesktopSettings(MainWindow& window);  // before the window is created
void setUpDesktopMenu(MainWindow& window);     // after the menu is localised
void desktopPassStart();                       // after the window's messages of a pass
bool desktopCommand(uint16_t command);         // false: not one of these commands

// Whether the game is paused now.
bool gamePaused();
// A note over the picture for a few seconds (the zoom, a saved screenshot).
void desktopNote(const std::string& text);

// The settings values (dwords unless said).
constexpr const char* kZoomValue = "zoom";                  // 0 or absent: the largest that fits
constexpr const char* kFullScreenValue = "fullscreen";      // 1: start in full screen
constexpr const char* kFillValue = "fillscreen";            // 1: full screen fills the display
constexpr const char* kAutoPauseValue = "autopause";        // 0: no pause in the background
constexpr const char* kAttractSoundValue = "attractsound";  // 1: the attract mode plays sound
constexpr const char* kControlsValue = "controls";          // string, see Controls::encode

}  // namespace zorvik
