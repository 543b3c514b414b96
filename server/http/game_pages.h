#pragma once
// The pages the game opens: the member page (with the sign-in ticket), the redirects,
// send-the-game, the version check and the Internet-library help.

#include "http/site.h"

namespace zorvik::server {

void addGamePages(Site& site);

}  // namespace zorvik::server
