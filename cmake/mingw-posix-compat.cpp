// The one definition behind --wrap=rename in the Windows build (see mingw-posix-compat.h).
// The system call is declared here by hand: Windows headers stay in the Windows backend.
extern "C" __declspec(dllimport) int MoveFileExA(const char* from, const char* to,
                                                 unsigned long flags);

extern "C" int __wrap_rename(const char* from, const char* to) {
    // Replaces an existing target, as POSIX rename does; the data was committed before.
    constexpr unsigned long kReplaceExisting = 0x1;
    return MoveFileExA(from, to, kReplaceExisting) ? 0 : -1;
}
