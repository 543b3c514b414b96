#pragma once
// The player's data files in one folder: $XDG_DATA_HOME/zorvik/, else ~/.local/share/zorvik/.
#include <string>

#include "platform/user_data.h"

namespace zorvik {

namespace platform {

class UserFiles : public UserData {
public:
    // An empty folder keeps nothing on disk: every read finds nothing, every write fails.
    explicit UserFiles(std::string folder);
    FileRead read(const std::string& name, std::string& bytes, size_t maxBytes) override;
    bool write(const std::string& name, const std::string& bytes) override;
    std::string keepAside(const std::string& name) override;
    std::string describe(const std::string& name) const override;
    std::string userName() const override;

private:
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

// $XDG_DATA_HOME/zorvik, or ~/.local/share/zorvik; empty when neither can be found.
std::string defaultUserDataFolder();

UserData* createUserFiles();

}  // namespace platform

}  // namespace zorvik
