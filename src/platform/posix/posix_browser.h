#pragma once
// The browser opener of the POSIX desktop.
#include <string>
#include <vector>

#include "platform/shell.h"

namespace zorvik {

namespace platform {

// Opens URLs by starting the first browser program that starts: xdg-open, then $BROWSER,
// then sensible-browser, each with the URL as its one argument and no shell between. It
// does not wait for the program: a thread of its own waits for it to end, so that it
// leaves no zombie, and hands the URL on to the next program when it gives up at once.
class DesktopShell : public Shell {
public:
    DesktopShell();
    // The programs tried, in order (tests put their own).
    explicit DesktopShell(std::vector<std::string> programs);
    bool openUrl(std::string_view url) override;

    std::vector<std::string> programs;
};

}  // namespace platform

}  // namespace zorvik
