#pragma once
// The player's data files in memory, for tests and the headless runner: a test may put a
// file in place (damaged or not) and look at what was written and what was moved aside.
#include <map>
#include <string>

#include "platform/user_data.h"

namespace zorvik {

namespace platform::headless {

class MemoryUserData : public UserData {
public:
    FileRead read(const std::string& name, std::string& bytes, size_t maxBytes) override;
    bool write(const std::string& name, const std::string& bytes) override;
    std::vector<std::string> list(const std::string& folder) override;
    bool remove(const std::string& name) override { return files.erase(name) > 0; }
    std::string keepAside(const std::string& name) override;
    std::string describe(const std::string& name) const override { return "memory:" + name; }
    std::string userName() const override { return user; }

    std::map<std::string, std::string> files;
    std::string user;         // what userName answers
    bool unreadable = false;  // every read fails as a file without read permission would
    bool failWrites = false;
    int writes = 0;
};

}  // namespace platform::headless

}  // namespace zorvik
