// Time of one present of a 400 × 300 frame through the Windows window (StretchDIBits at the
// window's zoom), laid out like the SDL backend's present benchmark: a 532 × 300 client area
// with a menu bar and seven buttons; a frame that changed, and one that did not. Reports
// the median and the 99th percentile of single calls, and the mean.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win32/win32_window.h"
#include "platform/window.h"

using namespace zorvik;

namespace {

void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void report(const char* what, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    std::printf("%-28s %6zu presents: median %8.1f us, p99 %8.1f us, mean %8.1f us\n", what,
                micros.size(), micros[micros.size() / 2], micros[micros.size() * 99 / 100],
                sum / double(micros.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    platform::Menu menu;
    platform::parseMenuTemplate("POPUP \"Game\"\nMENUITEM \"New\" 1\nEND\n", menu);
    platform::win32::Win32Window window;
    platform::WindowOptions options;
    options.title = "bench";
    options.clientWidth = 532;
    options.clientHeight = 300;
    options.menuTemplate = &menu;
    if (!window.create(options)) return 1;
    for (int i = 0; i < 7; ++i) window.createButton("Button", 401, 2 + 42 * i, 130, 42, i % 2);
    std::vector<uint32_t> frame(400 * 300);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    window.present(frame.data(), 400, 300, 0, 0);
    pump();
    for (bool changing : {true, false}) {
        std::vector<double> micros;
        uint32_t n = 0;
        for (int i = 0; i < count; ++i) {
            if (changing) frame[(n++ * 977) % frame.size()] ^= 0x00FFFFFFu;
            auto t0 = std::chrono::steady_clock::now();
            window.present(frame.data(), 400, 300, 0, 0);
            auto t1 = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            pump();
        }
        report(changing ? "win32 present, changed" : "win32 present, unchanged", micros);
    }
    std::printf("zoom %d\n", window.windowScale());
    window.destroy();
    return 0;
}
