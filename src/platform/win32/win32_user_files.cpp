// The browser, machine facts, player's files and screenshots on Windows.
#include "platform/win32/win32_online.h"

#include <windows.h>
// After windows.h, which they build on.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/posix/atomic_file.h"
#include "platform/posix/picture_folder.h"
#include "platform/win32/win32_text.h"

namespace zorvik {

namespace platform::win32 {

namespace {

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

bool Win32Shell::openUrl(std::string_view url) {
    if (!isWebUrl(url)) return false;
    const std::wstring wide = widen(url);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;  // smaller values are ShellExecute's errors
}

OsVersion Win32System::version() {
    // RtlGetVersion tells the real version; GetVersion answers what the manifest allows.
    struct VersionInfo {
        ULONG size, major, minor, build, platform;
        WCHAR servicePack[128];
    };
    using RtlGetVersionFn = LONG(WINAPI*)(VersionInfo*);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto get = reinterpret_cast<RtlGetVersionFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        VersionInfo info{};
        info.size = sizeof info;
        if (get && get(&info) == 0) return {info.major, info.minor, info.build};
    }
    const DWORD v = GetVersion();
    return {v & 0xFF, (v >> 8) & 0xFF, v < 0x80000000 ? (v >> 16) & 0xFFFF : 0};
}

uint32_t Win32System::processorType() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwProcessorType;  // the same numbers as platform::cpu
}

std::string Win32System::executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return narrowPath(path);
        }
        if (path.size() > 32768) return {};
        path.resize(path.size() * 2);
    }
}

bool Win32System::newGuid(std::array<uint8_t, 16>& out) {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) return false;
    static_assert(sizeof guid == 16);
    std::memcpy(out.data(), &guid, 16);
    return true;
}

uint32_t Win32System::seconds() { return uint32_t(GetTickCount64() / 1000); }

Win32UserData::Win32UserData(std::string folder) : dir(std::move(folder)) {}

FileRead Win32UserData::read(const std::string& name, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    if (dir.empty()) return FileRead::Missing;
    std::FILE* f = std::fopen(path(name).c_str(), "rb");
    if (!f) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    char buf[16384];
    while (bytes.size() <= maxBytes) {
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        bytes.append(buf, n);
        if (n < sizeof buf) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        bytes.clear();
        return FileRead::Unreadable;
    }
    if (bytes.size() > maxBytes + 1) bytes.resize(maxBytes + 1);
    return FileRead::Read;
}

bool Win32UserData::write(const std::string& name, const std::string& bytes) {
    return !dir.empty() && writeFileAtomically(path(name), bytes);
}

std::string Win32UserData::keepAside(const std::string& name) {
    return dir.empty() ? std::string() : moveAside(path(name));
}

std::string Win32UserData::describe(const std::string& name) const {
    return dir.empty() ? name + " (kept for this run only)" : path(name);
}

std::string Win32UserData::userName() const {
    wchar_t name[257];
    DWORD size = 257;
    if (!GetUserNameW(name, &size) || size == 0) return {};
    return narrow(std::wstring_view(name, size - 1), 256);
}

bool Win32Pictures::save(const uint32_t* pixels, int width, int height, std::string& where) {
    const std::string folder = picturesFolder();
    if (folder.empty()) {
        where = "no Pictures folder to keep pictures in";
        return false;
    }
    const std::string png = posix::encodePng(pixels, width, height);
    if (png.empty()) {
        where = "the picture could not be encoded";
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    const std::string name = posix::pictureName(local);
    // Never over an earlier picture: two in one second get a number.
    for (int n = 1; n < 100; ++n) {
        std::string file = folder + "\\" + name;
        if (n > 1) {
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, "-%d", n);
            file.insert(file.size() - 4, suffix);
        }
        if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        std::string why;
        if (!writeFileAtomically(file, png, {}, &why)) {
            where = why.empty() ? "the picture could not be written" : why;
            return false;
        }
        where = file;
        return true;
    }
    where = "too many pictures taken this second";
    return false;
}

std::string appDataFolder() { return knownFolder(FOLDERID_RoamingAppData, L"Zorvik"); }
std::string picturesFolder() { return knownFolder(FOLDERID_Pictures, L"Zorvik"); }

}  // namespace platform::win32

}  // namespace zorvik
