// dlopen and dlsym for the POSIX backends' run-time loading (the HTTP library), cross-built
// for Windows: LoadLibraryA and GetProcAddress underneath (mingw-posix-compat.cpp). The
// headless backend then looks for the library by the same name and reports it missing.
#pragma once

#define RTLD_LAZY 1
#define RTLD_NOW 2
#define RTLD_LOCAL 0
#define RTLD_GLOBAL 0x100

#ifdef __cplusplus
extern "C" {
#endif
void* dlopen(const char* file, int mode);
void* dlsym(void* library, const char* name);
int dlclose(void* library);
#ifdef __cplusplus
}
#endif
