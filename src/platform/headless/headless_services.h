#pragma once

namespace zorvik {

// The headless backend: virtual clock, scripted keys, captured frames, logged sound,
// scripted dialog answers, an in-memory registry.
namespace platform {
class Audio;
class Dialogs;
class Registry;
class InternetLibrary;
class Pictures;
}  // namespace platform

namespace platform::headless {
class HeadlessClock;
class HeadlessKeyboard;
class HeadlessWindow;
class HeadlessAudio;
class HeadlessDialogs;
class MemoryUserData;
class HeadlessShell;
class HeadlessSystem;

// Installs a fresh set of headless services and returns them for the caller to drive.
struct Backend {
    HeadlessClock* clock;
    HeadlessKeyboard* keyboard;
    HeadlessWindow* window;
    HeadlessAudio* audio;
    HeadlessDialogs* dialogs;
    Registry* registry;
    MemoryUserData* userData;
    HeadlessShell* shell;
    InternetLibrary* internet;
    HeadlessSystem* system;
    Pictures* pictures;  // the desktop's picture folder, as on the desktop
};
Backend& installServices();

HeadlessAudio* createAudio();
HeadlessDialogs* createDialogs();
Registry* createMemoryRegistry();
}  // namespace platform::headless

}  // namespace zorvik
