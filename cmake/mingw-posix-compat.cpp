// The one definition behind --wrap=rename in the Windows build (see mingw-posix-compat.h).
// The system call is declared here by hand: Windows headers stay in the Windows backend.
extern "C" __declspec(dllimport) int MoveFileExA(const char* from, const char* to,
                                                 unsigned long flags);

extern "C" int __wrap_rename(const char* from, const char* to) {
    // Replaces an existing target, as POSIX rename does; the data was committed before.
    constexpr unsigned long kReplaceExisting = 0x1;
    return MoveFileExA(from, to, kReplaceExisting) ? 0 : -1;
}

// flock, readlink and dlopen for the POSIX-style code (mingw-posix-compat.h, dlfcn.h),
// over the same few system calls, declared here the same way.
#include <errno.h>
#include <io.h>
#include <stdint.h>
#include <string.h>

namespace {
struct Overlapped {  // the system's OVERLAPPED: two words of status, the offset, an event
    uintptr_t internal, internalHigh;
    unsigned long offset, offsetHigh;
    void* event;
};
constexpr unsigned long kAll = 0xFFFFFFFFul;
constexpr unsigned long kExclusive = 0x2, kFailImmediately = 0x1;
constexpr unsigned long kLockViolation = 33;
}  // namespace

extern "C" {
__declspec(dllimport) int LockFileEx(void* file, unsigned long flags, unsigned long reserved,
                                     unsigned long low, unsigned long high, Overlapped* at);
__declspec(dllimport) int UnlockFileEx(void* file, unsigned long reserved, unsigned long low,
                                       unsigned long high, Overlapped* at);
__declspec(dllimport) unsigned long GetLastError();
__declspec(dllimport) unsigned long GetModuleFileNameA(void* module, char* out, unsigned long size);
__declspec(dllimport) void* LoadLibraryA(const char* file);
__declspec(dllimport) void* GetProcAddress(void* module, const char* name);
__declspec(dllimport) int FreeLibrary(void* module);
}

int flock(int fd, int operation) {
    const intptr_t os = _get_osfhandle(fd);
    if (os == -1) {
        errno = EBADF;
        return -1;
    }
    void* file = reinterpret_cast<void*>(os);
    Overlapped whole{};               // from offset 0, for the largest length: the whole file
    const int done = (operation & 8)  // LOCK_UN
                         ? UnlockFileEx(file, 0, kAll, kAll, &whole)
                         : LockFileEx(file,
                                      ((operation & 2) ? kExclusive : 0) |
                                          ((operation & 4) ? kFailImmediately : 0),
                                      0, kAll, kAll, &whole);
    if (done) return 0;
    errno = GetLastError() == kLockViolation ? EWOULDBLOCK : EINVAL;
    return -1;
}

long readlink(const char* path, char* buffer, size_t size) {
    if (strcmp(path, "/proc/self/exe") != 0 || size == 0) {
        errno = EINVAL;
        return -1;
    }
    const unsigned long n = GetModuleFileNameA(nullptr, buffer, (unsigned long)size);
    // A path that does not fit is reported as an error rather than cut short.
    if (n == 0 || n >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return long(n);  // like readlink: not terminated
}

extern "C" void* dlopen(const char* file, int) { return LoadLibraryA(file); }
extern "C" void* dlsym(void* library, const char* name) { return GetProcAddress(library, name); }
extern "C" int dlclose(void* library) { return FreeLibrary(library) ? 0 : -1; }
