#pragma once
// JSON text as the API and the log lines write it.

#include <string>
#include <string_view>

namespace zorvik::server {

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped,
// a byte that is not UTF-8 replaced by U+FFFD, so that the document stays valid.
std::string jsonString(std::string_view text);

}  // namespace zorvik::server
