#pragma once
// The browser on Windows.
#include "platform/shell.h"

namespace zorvik {

namespace platform::win32 {

class Win32Shell : public Shell {
public:
    // ShellExecute's "open" of an http or https URL; anything else is refused unopened.
    bool openUrl(std::string_view url) override;
};

}  // namespace platform::win32

}  // namespace zorvik
