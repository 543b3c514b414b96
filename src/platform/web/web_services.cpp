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

// Creates the browser's capability objects, hands them to the program through install, and wraps
// the page script's calls in C++ types. installServices has to run before pageKeyboard is of use:
// until then it returns null. The query helpers need no installed service, so the program can read
// its options from the page's address before it fills Options.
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

std::string queryValue(const std::string& query, const std::string& name) {
    const std::string key = name + "=";
    // Each round looks at one parameter, ending at '&', '#' or the end of the text, and the first
    // match wins. For "?test&seed=5" and "seed", the first round compares "test" at 1 and moves on
    // to 6; the second matches "seed=" and copies from 11 up to 12, giving "5".
    for (size_t at = 0; at < query.size();) {
        size_t end = query.find_first_of("&#", at);
        if (end == std::string::npos) end = query.size();
        size_t start = at;
        if (query[start] == '?') ++start;
        if (query.compare(start, key.size(), key) == 0) {
            std::string out;
            for (size_t i = start + key.size(); i < end; ++i) {
                const auto hex = [](char c) {
                    return c >= '0' && c <= '9'   ? c - '0'
                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
                };
                // Both digits must lie inside this parameter: "%2F" gives 2 * 16 + 15 = 47, a '/'.
                // A '%' without two hex digits after it stays as it is.
                if (query[i] == '%' && i + 2 < end && hex(query[i + 1]) >= 0 &&
                    hex(query[i + 2]) >= 0) {
                    out += char(hex(query[i + 1]) * 16 + hex(query[i + 2]));
                    i += 2;
                } else {
                    out += query[i] == '+' ? ' ' : query[i];
                }
            }
            return out;
        }
        at = end + 1;
    }
    return {};
}

bool fetchFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // Only a path of this server: "//host" or a backslash could name another origin.
    if (path.empty() || path[0] != '/' || path.rfind("//", 0) == 0 ||
        path.find_first_of("\\\r\n") != std::string::npos)
        return false;
    const std::string url = pageOrigin() + path;
    constexpr int32_t kMostBytes = 4 << 20;  // far above any recording
    // Slots 0 and 1 bring back the status and the body's length; slot 2 carries the size limit in,
    // 4 << 20 = 4194304 bytes.
    int32_t out[3] = {0, 0, kMostBytes};
    char* body = zw_fetch("GET", 3, url.data(), url.size(), "", 0, "", 0, out);
    if (!body) return false;
    // The body is taken over before the status is checked, so it is freed for a 404 too.
    const std::string got = takeBuffer(body, uint32_t(out[1]));
    if (out[0] != 200) return false;
    bytes.assign(got.begin(), got.end());
    return true;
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
