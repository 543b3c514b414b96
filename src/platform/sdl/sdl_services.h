#pragma once

namespace zorvik {

// Factories of the SDL backend's capabilities, one per file that implements them, and the
// call that installs them all.
namespace platform {
class Audio;
class Dialogs;
class Registry;
}  // namespace platform

namespace platform::sdl {
class SdlWindow;

// Installs clock, keyboard, window, audio, dialogs and registry. False when SDL's video
// cannot start.
bool installServices();
void shutdownServices();

Audio* createAudio();  // null when no device can be opened
Dialogs* createDialogs(SdlWindow& window);
}  // namespace platform::sdl

}  // namespace zorvik
