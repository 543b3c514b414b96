#pragma once
// The browser opener and the machine facts of the POSIX desktop.
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/system.h"

namespace zorvik {

namespace platform {

// Opens URLs by starting the first browser program that works: xdg-open, then $BROWSER,
// then sensible-browser, each with the URL as its one argument and no shell between.
class DesktopShell : public Shell {
public:
    DesktopShell();
    // The programs tried, in order (tests put their own).
    explicit DesktopShell(std::vector<std::string> programs);
    ~DesktopShell() override;
    bool openUrl(std::string_view url) override;

    std::vector<std::string> programs;

private:
    void reap();
    std::vector<int> children;  // started browsers not yet reaped
};

// uname, /proc/self/exe and getrandom.
class PosixSystem : public System {
public:
    OsVersion version() override;
    uint32_t processorType() override;
    std::string executablePath() override;
    bool newGuid(std::array<uint8_t, 16>& out) override;
    uint32_t seconds() override;
};

}  // namespace platform

}  // namespace zorvik
