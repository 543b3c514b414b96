#pragma once
// The page's localStorage, where the player's settings and files live in the same text forms
// as the desktop's files: the machine hive as its REGEDIT4 text under "zorvik/machine.reg",
// each of the player's files under "zorvik/<name>". Values are the bytes, one character each.
#include <string>

namespace zorvik {

namespace platform::web {

// The localStorage key of a stored file.
std::string storageKey(const std::string& name);
// The stored bytes; false when missing or the storage cannot be read.
bool load(const std::string& key, std::string& out);
// False when the browser refuses (storage full or turned off).
bool store(const std::string& key, const std::string& bytes);
// A key beside `key` that nothing is stored under yet: ".bad", then ".bad.1", ...
std::string freeBadKey(const std::string& key);

}  // namespace platform::web

}  // namespace zorvik
