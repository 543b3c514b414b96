// The player's data files atomically replaced, and the user's name from the password
// database.
#include "platform/posix/posix_user_files.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/posix/atomic_file.h"

namespace zorvik {

namespace platform {

bool UserFiles::replaceFile(const std::string& path, const std::string& bytes) {
    return writeFileAtomically(path, bytes);
}

std::string UserFiles::moveFileAside(const std::string& path) { return moveAside(path); }

std::string UserFiles::userName() const {
    // The full name is the first field of the comment; the login when there is none.
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found) {
        std::string full = found->pw_gecos ? found->pw_gecos : "";
        full = full.substr(0, full.find(','));
        if (!full.empty()) return full;
        if (found->pw_name && found->pw_name[0]) return found->pw_name;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string defaultUserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/zorvik";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/zorvik";
    return {};
}

UserData* createUserFiles() { return new UserFiles(defaultUserDataFolder()); }

}  // namespace platform

}  // namespace zorvik
