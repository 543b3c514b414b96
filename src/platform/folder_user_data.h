#pragma once
// The player's data files in one folder, read whole with the C runtime. How a file is
// replaced atomically, how a damaged one is moved aside and who the user is are the
// backend's.
#include <string>

#include "platform/user_data.h"

namespace zorvik {

namespace platform {

class FolderUserData : public UserData {
public:
    // An empty folder keeps nothing on disk: every read finds nothing, every write fails.
    // `separator` joins the folder and a file's name.
    FolderUserData(std::string folder, char separator);
    FileRead read(const std::string& name, std::string& bytes, size_t maxBytes) override;
    bool write(const std::string& name, const std::string& bytes) override;
    std::vector<std::string> list(const std::string& folder) override;
    bool remove(const std::string& name) override;
    std::string keepAside(const std::string& name) override;
    std::string describe(const std::string& name) const override;

protected:
    // Afterwards the file at `path` is either the old one or `bytes`.
    virtual bool replaceFile(const std::string& path, const std::string& bytes) = 0;
    // The name the file was moved to, or empty when it could not be moved.
    virtual std::string moveFileAside(const std::string& path) = 0;

private:
    // Names use '/' between a folder and its file; the path, the system's separator.
    std::string path(const std::string& name) const;
    std::string dir;
    char separator;
};

}  // namespace platform

}  // namespace zorvik
