#pragma once
// The player's files in one folder on Windows (the roaming application data's Zorvik).
#include <string>

#include "platform/folder_user_data.h"

namespace zorvik {

namespace platform::win32 {

class Win32UserData : public FolderUserData {
public:
    explicit Win32UserData(std::string folder) : FolderUserData(std::move(folder), '\\') {}
    std::string userName() const override;

protected:
    bool replaceFile(const std::string& path, const std::string& bytes) override;
    std::string moveFileAside(const std::string& path) override;
};

}  // namespace platform::win32

}  // namespace zorvik
