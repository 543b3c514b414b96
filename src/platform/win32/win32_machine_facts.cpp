// The machine facts on Windows.
#include "platform/win32/win32_machine_facts.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <objbase.h>

#include <cstring>

#include "platform/win32/win32_folders.h"

namespace zorvik {

namespace platform::win32 {

OsVersion Win32System::version() {
    // RtlGetVersion tells the real version; GetVersion answers what the manifest allows.
    struct VersionInfo {
        ULONG size, major, minor, build, platform;
        WCHAR servicePack[128];
    };
    using RtlGetVersionFn = LONG(WINAPI*)(VersionInfo*);
    // ntdll.dll is mapped into the process from its start, so asking for its handle is enough and
    // there is nothing to free.
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        auto get = reinterpret_cast<RtlGetVersionFn>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        VersionInfo info{};
        // The call reads this field to learn which layout it is filling, so it has to be set
        // first.
        info.size = sizeof info;
        if (get && get(&info) == 0) return {info.major, info.minor, info.build};
    }
    const DWORD v = GetVersion();
    // Major is the lowest byte, minor the next, build the high word: 0x1DB10106 gives 6, 1 and
    // 7601. With the top bit set the high word is no plain build number, so 0 is returned.
    return {v & 0xFF, (v >> 8) & 0xFF, v < 0x80000000 ? (v >> 16) & 0xFFFF : 0};
}

uint32_t Win32System::processorType() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwProcessorType;  // the same numbers as platform::cpu
}

std::string Win32System::executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    // A result as large as the buffer means the path was cut, so the buffer doubles from 260 until
    // the result is smaller. The try at 33280 is the last.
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

// Dividing the 64-bit count before narrowing avoids the wrap of a 32-bit millisecond count after
// 49.7 days.
uint32_t Win32System::seconds() { return uint32_t(GetTickCount64() / 1000); }

}  // namespace platform::win32

}  // namespace zorvik
