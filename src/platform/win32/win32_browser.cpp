// The browser on Windows: ShellExecute.
#include "platform/win32/win32_browser.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "platform/win32/win32_text.h"

namespace zorvik {

namespace platform::win32 {

bool Win32Shell::openUrl(std::string_view url) {
    if (!isWebUrl(url)) return false;
    const std::wstring wide = widen(url);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;  // smaller values are ShellExecute's errors
}

}  // namespace platform::win32

}  // namespace zorvik
