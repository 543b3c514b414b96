#pragma once
// HTTP on Windows: WinINet loaded at run time.
#include <string>

#include "platform/internet.h"

namespace zorvik {

namespace platform::win32 {

// `libraryFile` empty: %ZORVIK_HTTP_LIBRARY%, else "wininet.dll".
InternetLibrary* createWinInet(const std::string& libraryFile = {});

}  // namespace platform::win32

}  // namespace zorvik
