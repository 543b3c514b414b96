// Atomic whole-file writes and moving damaged files aside.
#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorvik {

namespace platform {

namespace {

// write() may take only part of the bytes, so it goes on from `done`; an interrupted call is
// repeated, and a call that writes nothing counts as failure rather than looping forever.
bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

// Works from the top down by recursion: for "/a/b/c" it makes "/a/b" first. An existing path
// counts only if it is a folder.
bool makeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(dir.substr(0, slash))) return false;
    // EEXIST is accepted because another process may create the folder between the stat and here.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes,
                         const std::function<bool(const std::string&)>& beforeRename,
                         std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (slash != std::string::npos && !makeDirs(dir))
        return fail(std::string("cannot make the folder: ") + std::strerror(errno));
    // Beside the target, because rename cannot cross file systems.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    std::string error;
    // Synced before the rename, or a crash could leave the new name on incomplete data.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) error = std::strerror(errno);
    // Closed even after a failed write, keeping the first error.
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (error.empty() && beforeRename && !beforeRename(temp)) return false;  // as if the power went
    if (error.empty() && ::rename(temp.c_str(), path.c_str()) != 0) error = std::strerror(errno);
    // The reason is already saved as text, so unlink cannot disturb it through errno.
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return fail(error);
    }
    // The rename itself is durable only once the directory is synced.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the folder is not reported: the new file is already in place.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::string moveAside(const std::string& path) {
    std::string target = path + ".bad";
    // With ".bad" and ".bad.1" taken, the search stops at ".bad.2"; it goes no further than
    // ".bad.999".
    for (int n = 1; ::access(target.c_str(), F_OK) == 0 && n < 1000; ++n)
        target = path + ".bad." + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) return {};
    return target;
}

}  // namespace platform

}  // namespace zorvik
