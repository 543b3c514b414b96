#pragma once
// The player's own data on this machine: small files kept whole (the high-score table), and
// the name the system knows the user by, to offer when the game asks for one.
#include <cstddef>
#include <string>
#include <vector>

namespace zorvik {

namespace platform {

enum class FileRead { Missing, Read, Unreadable };

class UserData {
public:
    virtual ~UserData() = default;
    // The whole file into `bytes`, but never more than `maxBytes` + 1 bytes, so that a caller
    // can tell a file that is too long. Unreadable: it is there but cannot be read.
    virtual FileRead read(const std::string& name, std::string& bytes, size_t maxBytes) = 0;
    // Replaces the file atomically: afterwards it is either the old one or the new one. A
    // name may hold one folder ("recordings/x"), which is made when it is missing.
    virtual bool write(const std::string& name, const std::string& bytes) = 0;
    // The names of the files in a folder of the player's data ("recordings" answers
    // "recordings/x", ...), in no order; empty when there is none.
    virtual std::vector<std::string> list(const std::string& folder) = 0;
    // Deletes the file; false when it could not.
    virtual bool remove(const std::string& name) = 0;
    // Moves a damaged file out of the way, to "<name>.bad" (or ".bad.1", ... when taken),
    // and answers where it went; empty when it could not be moved.
    virtual std::string keepAside(const std::string& name) = 0;
    // Where the file is (or would be), for messages.
    virtual std::string describe(const std::string& name) const = 0;
    // The user's full name, else the login name; empty when the system has neither.
    virtual std::string userName() const = 0;
};

}  // namespace platform

}  // namespace zorvik
