#pragma once
// Whole files on a POSIX file system: written through a synced temporary file renamed over
// the old one, so the file is always either the old or the new; a damaged file moved aside.
#include <functional>
#include <string>

namespace zorvik {

namespace platform {

// Creates the folder and its parents (mode 0700) as needed.
bool makeDirs(const std::string& dir);

// `beforeRename` is called with the temporary file's path once it is written and synced;
// returning false abandons the write there, as a crash at that moment would. On a failure
// `why` (when given) says what failed; it stays empty when `beforeRename` abandoned it.
bool writeFileAtomically(const std::string& path, const std::string& bytes,
                         const std::function<bool(const std::string&)>& beforeRename = {},
                         std::string* why = nullptr);

// Renames `path` to "<path>.bad", or "<path>.bad.N" when that is taken; the new name, or
// empty when it could not be moved (errno tells why).
std::string moveAside(const std::string& path);

}  // namespace platform

}  // namespace zorvik
