// Installs the browser backend, and the few capabilities that are one call into the page:
// the clock, the new tab for web pages, machine facts and screenshots as downloads.
#include "platform/web/web_services.h"

#include <emscripten/emscripten.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "platform/clock.h"
#include "platform/pictures.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_dialogs.h"
#include "platform/web/web_internet.h"
#include "platform/web/web_js.h"
#include "platform/web/web_keyboard.h"
#include "platform/web/web_storage.h"
#include "platform/web/web_window.h"

namespace zorvik {

namespace platform::web {

namespace {

bool testHookOn = false;
uint32_t virtualNow = 0;

// The page's clock. A pass that is ahead of its ticks returns to the browser instead of
// sleeping: the next animation frame is the end of the wait.
class WebClock : public Clock {
public:
    uint32_t nowMs() override {
        if (testHookOn) return virtualNow;
        return uint32_t(uint64_t(emscripten_get_now()));
    }
    void sleepMs(uint32_t) override {}
};

class TabShell : public Shell {
public:
    bool openUrl(std::string_view url) override {
        if (!isWebUrl(url)) return false;
        return zw_open_url(url.data(), url.size()) != 0;
    }
};

class PageSystem : public System {
public:
    OsVersion version() override { return {}; }
    uint32_t processorType() override { return 0; }  // unknown: the page cannot tell
    std::string executablePath() override { return {}; }
    bool newGuid(std::array<uint8_t, 16>& out) override {
        return zw_random(out.data(), out.size()) != 0;
    }
    uint32_t seconds() override { return uint32_t(uint64_t(emscripten_get_now()) / 1000); }
};

class Downloads : public Pictures {
public:
    bool save(const uint32_t* pixels, int width, int height, std::string& where) override {
        if (!pixels || width <= 0 || height <= 0) {
            where = "there is no picture to keep";
            return false;
        }
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            rgba[4 * i] = uint8_t(pixels[i] >> 16);
            rgba[4 * i + 1] = uint8_t(pixels[i] >> 8);
            rgba[4 * i + 2] = uint8_t(pixels[i]);
            rgba[4 * i + 3] = 255;
        }
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char name[64];
        std::strftime(name, sizeof name, "Zorvik %Y-%m-%d %H-%M-%S.png", &local);
        if (!zw_save_png(rgba.data(), width, height, name, std::strlen(name))) {
            where = "the browser cannot save pictures";
            return false;
        }
        where = std::string("your downloads (") + name + ")";
        return true;
    }
};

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
    testHookOn = options.testHook;
    virtualNow = options.seed;
    // The objects live as long as the page: program-wide objects reach them to the end.
    keyboardObject = new WebKeyboard();
    Services s;
    s.clock = new WebClock();
    s.keyboard = keyboardObject;
    s.window = new WebWindow();
    s.audio = createAudio();
    s.dialogs = createDialogs();
    s.registry = createStorageRegistry();
    s.userData = createStorageUserData();
    s.shell = new TabShell();
    s.internet = createFetchInternet();
    s.system = new PageSystem();
    s.pictures = new Downloads();
    install(s);
}

void endOfPass() { zw_wait_frame(); }

void setTestTime(uint32_t ms) { virtualNow = ms; }
uint32_t testTime() { return virtualNow; }

void reportPassTime(double ms) { zw_frame_time(ms); }

void sendTestLine(const std::string& line) { zw_test_line(line.data(), line.size()); }

}  // namespace platform::web

}  // namespace zorvik
