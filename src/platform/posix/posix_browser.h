#pragma once
// The browser opener of the POSIX desktop.
#include <string>
#include <vector>

#include "platform/shell.h"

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

}  // namespace platform

}  // namespace zorvik
