// Forced into the POSIX-style code of platform/posix (atomic file writes, the REGEDIT4
// settings file, the picture folder), the headless backend and the tests when they are
// cross-built for Windows, where the C runtime's calls differ: files must be opened in
// binary mode (the runtime would otherwise translate line ends), there is no fsync nor a
// directory to sync, mkdir takes no mode, rename does not replace an existing file, and
// flock and readlink are missing. The layers above the platform call none of these.
#pragma once
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0
#endif
#define fsync _commit

#ifdef __cplusplus
inline int mkdir(const char* path, int) { return _mkdir(path); }

// rename must replace the target as on POSIX; <cstdio> takes back any macro of that name, so
// the programs are linked with --wrap=rename and every call arrives at this one
// (mingw-posix-compat.cpp).
extern "C" int __wrap_rename(const char* from, const char* to);

#include <stdlib.h>
#include <string.h>
// The tests' temporary folders and environment.
inline char* mkdtemp(char* pattern) {
    size_t n = strlen(pattern);
    if (_mktemp_s(pattern, n + 1) != 0 || _mkdir(pattern) != 0) return nullptr;
    return pattern;
}
inline int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// Whole-file locks over LockFileEx (mingw-posix-compat.cpp).
#ifndef LOCK_SH
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
#endif
int flock(int fd, int operation);

// Only "/proc/self/exe" is known: the program's own path; anything else fails with EINVAL.
long readlink(const char* path, char* buffer, size_t size);
#endif
