// Browsers started without a shell.
#include "platform/posix/posix_browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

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

void sleepMs(int ms) {
    timespec t{0, long(ms) * 1000000L};
    nanosleep(&t, nullptr);
}

}  // namespace

DesktopShell::DesktopShell() : programs(defaultPrograms()) {}
DesktopShell::DesktopShell(std::vector<std::string> p) : programs(std::move(p)) {}

DesktopShell::~DesktopShell() { reap(); }

void DesktopShell::reap() {
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                   children.end());
}

bool DesktopShell::openUrl(std::string_view url) {
    reap();
    if (!isWebUrl(url)) return false;
    const std::string u(url);
    for (const std::string& program : programs) {
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(u.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) continue;
        // A helper that cannot find a browser says so by its exit status, quickly; one
        // that is still running after a moment has started one.
        int status = 0;
        pid_t done = 0;
        for (int waited = 0; waited < 1500; waited += 10) {
            done = waitpid(pid, &status, WNOHANG);
            if (done != 0) break;
            sleepMs(10);
        }
        if (done == 0) {
            children.push_back(pid);
            return true;
        }
        if (done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    }
    return false;
}

}  // namespace platform

}  // namespace zorvik
