#pragma once
// The player's data files in one folder: $XDG_DATA_HOME/zorvik/, else ~/.local/share/zorvik/.
#include <string>

#include "platform/folder_user_data.h"

namespace zorvik {

namespace platform {

class UserFiles : public FolderUserData {
public:
    explicit UserFiles(std::string folder) : FolderUserData(std::move(folder), '/') {}
    std::string userName() const override;

protected:
    bool replaceFile(const std::string& path, const std::string& bytes) override;
    std::string moveFileAside(const std::string& path) override;
};

// $XDG_DATA_HOME/zorvik, or ~/.local/share/zorvik; empty when neither can be found.
std::string defaultUserDataFolder();

UserData* createUserFiles();

}  // namespace platform

}  // namespace zorvik
