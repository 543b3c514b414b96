// Browsers started without a shell.
#include "platform/posix/posix_browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zorvik {

namespace platform {

namespace {

std::vector<std::string> defaultPrograms() {
    std::vector<std::string> p{"xdg-open"};
    // $BROWSER may list several programs separated by colons.
    if (const char* b = std::getenv("BROWSER")) {
        std::string list(b);
        for (size_t pos = 0; pos <= list.size();) {
            size_t end = list.find(':', pos);
            if (end == std::string::npos) end = list.size();
            if (end > pos) p.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    p.push_back("sensible-browser");
    return p;
}

// A program that ends unsuccessfully this soon after it started has given up (xdg-open
// without a browser to hand the URL to); one that runs longer has shown the page.
constexpr auto kGivesUpWithin = std::chrono::milliseconds(1500);

// Starts the first program from `first` on that can be started, and leaves a thread to
// wait for it. True when one started.
bool startFrom(const std::vector<std::string>& programs, size_t first, const std::string& url) {
    for (size_t i = first; i < programs.size(); ++i) {
        const std::string& program = programs[i];
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                        nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) continue;
        const auto started = std::chrono::steady_clock::now();
        std::thread([programs, i, url, pid, started] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            const bool gaveUp = !(WIFEXITED(status) && WEXITSTATUS(status) == 0) &&
                                std::chrono::steady_clock::now() - started < kGivesUpWithin;
            if (gaveUp && !startFrom(programs, i + 1, url))
                std::fprintf(stderr, "zorvik: no web browser could show the page\n");
        }).detach();
        return true;
    }
    return false;
}

}  // namespace

DesktopShell::DesktopShell() : programs(defaultPrograms()) {}
DesktopShell::DesktopShell(std::vector<std::string> p) : programs(std::move(p)) {}

bool DesktopShell::openUrl(std::string_view url) {
    if (!isWebUrl(url)) return false;
    return startFrom(programs, 0, std::string(url));
}

}  // namespace platform

}  // namespace zorvik
