// Known folders and paths in the 8-bit form the C runtime opens.
#include "platform/win32/win32_folders.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shlobj.h>

namespace zorvik {

namespace platform::win32 {

// A Windows path in the ANSI code page, which the C runtime's narrow calls take; when it
// cannot carry every character, the short form of the (existing) path, which it can.
std::string narrowPath(const std::wstring& wide) {
    auto convert = [](const std::wstring& w, std::string& out) {
        BOOL lossy = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(), int(w.size()),
                                          nullptr, 0, nullptr, &lossy);
        if (n <= 0 || lossy) return false;
        out.assign(size_t(n), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(), int(w.size()), out.data(), n,
                            nullptr, nullptr);
        return true;
    };
    std::string out;
    if (convert(wide, out)) return out;
    wchar_t shortPath[MAX_PATH];
    const DWORD n = GetShortPathNameW(wide.c_str(), shortPath, MAX_PATH);
    if (n > 0 && n < MAX_PATH && convert(std::wstring(shortPath, n), out)) return out;
    return {};
}

namespace {

std::string knownFolder(REFKNOWNFOLDERID id, const wchar_t* sub) {
    PWSTR base = nullptr;
    if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &base))) {
        CoTaskMemFree(base);
        return {};
    }
    std::wstring folder = std::wstring(base) + L"\\" + sub;
    CoTaskMemFree(base);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return {};
    return narrowPath(folder);
}

}  // namespace

std::string appDataFolder() { return knownFolder(FOLDERID_RoamingAppData, L"Zorvik"); }
std::string picturesFolder() { return knownFolder(FOLDERID_Pictures, L"Zorvik"); }

}  // namespace platform::win32

}  // namespace zorvik
