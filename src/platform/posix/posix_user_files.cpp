// The player's data files, whole and atomically replaced, and the user's name from the
// password database.
#include "platform/posix/user_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/posix/atomic_file.h"

namespace zorvik {

namespace platform {

UserFiles::UserFiles(std::string folder) : dir(std::move(folder)) {}

FileRead UserFiles::read(const std::string& name, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    if (dir.empty()) return FileRead::Missing;
    int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    char buf[16384];
    while (bytes.size() <= maxBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return FileRead::Unreadable;
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    if (bytes.size() > maxBytes + 1) bytes.resize(maxBytes + 1);
    return FileRead::Read;
}

bool UserFiles::write(const std::string& name, const std::string& bytes) {
    return !dir.empty() && writeFileAtomically(path(name), bytes);
}

std::string UserFiles::keepAside(const std::string& name) {
    return dir.empty() ? std::string() : moveAside(path(name));
}

std::string UserFiles::describe(const std::string& name) const {
    return dir.empty() ? name + " (kept for this run only)" : path(name);
}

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
