#pragma once
// The HTTP library of the POSIX backends: libcurl, opened with dlopen so that the game
// starts without it. Its declarations are our own: no header of the library is used.
#include <string>

#include "platform/internet.h"

namespace zorvik {

namespace platform {

// `libraryFile` empty: $ZORVIK_HTTP_LIBRARY, else "libcurl.so.4".
InternetLibrary* createCurlInternet(const std::string& libraryFile = {});

// The form of `canonicalizeUrl`: every byte outside the URL's own characters becomes %XX;
// a "%" that does not start an escape becomes %25.
std::string canonicalUrl(std::string_view url);

}  // namespace platform

}  // namespace zorvik
