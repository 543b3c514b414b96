// The one definition behind --wrap=rename in the Windows build (see mingw-posix-compat.h).
// The system call is declared here by hand: Windows headers stay in the Windows backend.
extern "C" __declspec(dllimport) int MoveFileExA(const char* from, const char* to,
                                                 unsigned long flags);

extern "C" int __wrap_rename(const char* from, const char* to) {
    // Replaces an existing target, as POSIX rename does; the data was committed before.
    constexpr unsigned long kReplaceExisting = 0x1;
    return MoveFileExA(from, to, kReplaceExisting) ? 0 : -1;
}

// flock and readlink for the POSIX-style code (mingw-posix-compat.h), over the Windows API.
#include <errno.h>
#include <io.h>
#include <string.h>
#include <windows.h>

int flock(int fd, int operation) {
    const intptr_t os = _get_osfhandle(fd);
    if (os == -1) {
        errno = EBADF;
        return -1;
    }
    HANDLE file = reinterpret_cast<HANDLE>(os);
    OVERLAPPED whole{};                // from offset 0, for the largest length: the whole file
    const BOOL done = (operation & 8)  // LOCK_UN
                          ? UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole)
                          : LockFileEx(file,
                                       ((operation & 2) ? LOCKFILE_EXCLUSIVE_LOCK : 0) |
                                           ((operation & 4) ? LOCKFILE_FAIL_IMMEDIATELY : 0),
                                       0, MAXDWORD, MAXDWORD, &whole);
    if (done) return 0;
    errno = GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EINVAL;
    return -1;
}

long readlink(const char* path, char* buffer, size_t size) {
    if (strcmp(path, "/proc/self/exe") != 0 || size == 0) {
        errno = EINVAL;
        return -1;
    }
    const DWORD n = GetModuleFileNameA(nullptr, buffer, DWORD(size));
    // A path that does not fit is reported as an error rather than cut short.
    if (n == 0 || n >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return long(n);  // like readlink: not terminated
}

extern "C" void* dlopen(const char* file, int) { return LoadLibraryA(file); }
extern "C" void* dlsym(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
extern "C" int dlclose(void* library) {
    return FreeLibrary(static_cast<HMODULE>(library)) ? 0 : -1;
}
