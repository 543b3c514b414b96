#pragma once
// The desktop program's backend: the build links exactly one of sdl_backend.cpp,
// win32_backend.cpp (ZORVIK_BACKEND in src/programs/CMakeLists.txt).

namespace zorvik::programs {

// Installs the backend's services; false, after saying why on stderr, when it cannot.
bool startBackend();
// Closes the window; the other services stay for objects destroyed after main returns.
void stopBackend();

}  // namespace zorvik::programs
