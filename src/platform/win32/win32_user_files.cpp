// The player's files on Windows: replaced atomically, and the user's name.
#include "platform/win32/win32_user_files.h"

#include <windows.h>

#include "platform/posix/atomic_file.h"
#include "platform/win32/win32_text.h"

namespace zorvik {

namespace platform::win32 {

bool Win32UserData::replaceFile(const std::string& path, const std::string& bytes) {
    return writeFileAtomically(path, bytes);
}

std::string Win32UserData::moveFileAside(const std::string& path) { return moveAside(path); }

std::string Win32UserData::userName() const {
    wchar_t name[257];
    DWORD size = 257;
    if (!GetUserNameW(name, &size) || size == 0) return {};
    return narrow(std::wstring_view(name, size - 1), 256);
}

}  // namespace platform::win32

}  // namespace zorvik
