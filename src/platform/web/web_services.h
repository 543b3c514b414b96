#pragma once
// The browser backend: the game in a web page, on the browser's own interfaces (a canvas,
// HTML elements for the menu, buttons and dialogs, Web Audio, localStorage, fetch), through
// the page's script in web_library.js. Built with Emscripten only.
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

namespace platform {
class Audio;
class Clock;
class Dialogs;
class InternetLibrary;
class Pictures;
class Registry;
class Shell;
class System;
class UserData;
}  // namespace platform

namespace platform::web {

struct Options {
    // The test hook: a clock that moves one tick per pass from `seed`, passes run only when
    // the page's test driver asks, and each pass hands the game's state line to the page.
    bool testHook = false;
    uint32_t seed = 0;
};

// The page's address after its path ("?test&seed=5"), for the program's options.
std::string pageQuery();
// "http://host:port" of the page: the game's web and score server.
std::string pageOrigin();
// The value of `name` in the page's query ("?watch=/r/1.zvr"), %-escapes undone; empty
// when absent.
std::string queryValue(const std::string& query, const std::string& name);
// A file of the page's own server by its path ("/r/1.zvr"; nothing else: no other origin).
// False when the path is not such a path or the server does not answer it with 200.
bool fetchFile(const std::string& path, std::vector<uint8_t>& bytes);

void installServices(const Options& options);

// The capabilities, one file each. The clock runs on its own or, for the test hook, only as
// setTestTime moves it. The audio is null when the browser has none; its output waits for
// the page's first key or click, as browsers require.
Clock* createClock(bool virtualTime, uint32_t start);
Audio* createAudio();
Dialogs* createDialogs();
Registry* createRegistry();
UserData* createUserFiles();
Shell* createBrowser();
InternetLibrary* createInternet();
System* createMachineFacts();
Pictures* createPictures();

// Between two passes of the main loop: the program gives the browser its turn and goes on
// at the next animation frame (or when the test driver asks for a pass).
void endOfPass();

// The virtual clock of the test hook, moved by the program before each pass.
void setTestTime(uint32_t ms);
uint32_t testTime();

// How long one pass took (tick, drawing and presenting), for the page's frame figures.
void reportPassTime(double ms, bool ticked);

// The page's text for the test driver (the state line after a pass).
void sendTestLine(const std::string& line);

}  // namespace platform::web

}  // namespace zorvik
