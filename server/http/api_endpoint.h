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

}  // namespace zorvik::server
