// Installs the browser backend: one object per capability, for as long as the page lives.
#include "platform/web/web_services.h"

#include <emscripten/emscripten.h>

#include "platform/platform.h"
#include "platform/web/web_js.h"
#include "platform/web/web_keyboard.h"
#include "platform/web/web_window.h"

namespace zorvik {

namespace platform::web {

namespace {

WebKeyboard* keyboardObject = nullptr;

}  // namespace

WebKeyboard* pageKeyboard() { return keyboardObject; }

std::string pageQuery() {
    uint32_t len = 0;
    return takeBuffer(zw_query(&len), len);
}

std::string pageOrigin() {
    uint32_t len = 0;
    return takeBuffer(zw_origin(&len), len);
}

void installServices(const Options& options) {
    // The objects live as long as the page: program-wide objects reach them to the end.
    keyboardObject = new WebKeyboard();
    Services s;
    s.clock = createClock(options.testHook, options.seed);
    s.keyboard = keyboardObject;
    s.window = new WebWindow();
    s.audio = createAudio();
    s.dialogs = createDialogs();
    s.registry = createRegistry();
    s.userData = createUserFiles();
    s.shell = createBrowser();
    s.internet = createInternet();
    s.system = createMachineFacts();
    s.pictures = createPictures();
    install(s);
}

void endOfPass() { zw_wait_frame(); }

void reportPassTime(double ms, bool ticked) { zw_frame_time(ms, ticked ? 1 : 0); }

void sendTestLine(const std::string& line) { zw_test_line(line.data(), line.size()); }

}  // namespace platform::web

}  // namespace zorvik
