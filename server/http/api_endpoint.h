#pragma once
// The JSON API under /api/v1/ (docs/api.md): the high-score lists and the recordings they
// link to, read-only, for the game and for anyone's programs.

#include <string>
#include <string_view>

#include "http/site.h"

namespace zorvik::server {

void addApiEndpoint(Site& site);

// Whether a request belongs to the API, whose answers (busy too) are JSON.
bool isApiPath(std::string_view path);
// The API's answer when no worker or database connection is free.
void apiBusy(Response& res);

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped,
// a byte that is not UTF-8 replaced by U+FFFD, so that the document stays valid.
std::string jsonString(std::string_view text);

}  // namespace zorvik::server
