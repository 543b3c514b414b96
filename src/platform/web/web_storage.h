#pragma once
// The player's settings and files in the page's localStorage, in the same text forms as the
// desktop's files: the machine hive as its REGEDIT4 text under "zorvik/machine.reg", each
// of the player's files under "zorvik/<name>".
#include "platform/registry.h"
#include "platform/user_data.h"

namespace zorvik {

namespace platform::web {

// The localStorage key of a stored file.
std::string storageKey(const std::string& name);

Registry* createStorageRegistry();
UserData* createStorageUserData();

}  // namespace platform::web

}  // namespace zorvik
