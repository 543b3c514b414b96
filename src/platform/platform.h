#pragma once

namespace zorvik {

// The platform layer: the one place the game meets the machine. Each capability is an
// abstract class; a backend (sdl/ or headless/) installs one object per capability before
// the game starts. Game code reaches them through the accessors below.

namespace platform {

class Clock;
class Keyboard;
class Window;
class Audio;
class Dialogs;
class Registry;
class UserData;
class Shell;
class InternetLibrary;
class System;
class Pictures;

struct Services {
    Clock* clock = nullptr;
    Keyboard* keyboard = nullptr;
    Window* window = nullptr;
    Audio* audio = nullptr;  // null: no sound at all
    Dialogs* dialogs = nullptr;
    Registry* registry = nullptr;
    UserData* userData = nullptr;  // null: the player's data lives for this run only
    Shell* shell = nullptr;
    InternetLibrary* internet = nullptr;
    System* system = nullptr;
    Pictures* pictures = nullptr;  // null: no screenshots
};

// Replaces the installed services (pointers are not owned). Tests install their own.
void install(const Services& services);
const Services& services();

Clock& clock();
Keyboard& keyboard();
Window& window();
Audio* audio();
Dialogs& dialogs();
Registry& registry();
UserData* userData();
Shell& shell();
InternetLibrary& internet();
System& system();

}  // namespace platform

}  // namespace zorvik
