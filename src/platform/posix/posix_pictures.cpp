/*
 * Saves a screenshot as a PNG file in the user's picture folder. Saving first settles the folder
 * from the environment and the desktop's configuration, creates what is missing of it, encodes the
 * pixels, and then writes to the first numbered name that is free. An existing picture is not
 * overwritten, and a failed write removes its partial file. The `where` string carries the
 * outcome: the file's path on success, the reason on failure.
 */
#include "platform/posix/posix_pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace zorvik {

namespace platform::posix {

namespace {

// A Windows build (the headless backend's tests) also takes a path from a drive's root.
bool isAbsolute(const std::string& path) {
#ifdef _WIN32
    if (path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        (path[2] == '\\' || path[2] == '/'))
        return true;
#endif
    return !path.empty() && path[0] == '/';
}

// An unset variable and an empty one look the same to the callers.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs: only "$HOME/..." or absolute paths
// are meant, as the file's own header says.
std::string fromUserDirs(const std::string& home) {
    // The first matching line decides. An empty result, whether from a missing file, an unclosed
    // quote or a relative path, sends pictureFolder() on to ~/Pictures.
    std::string config = env("XDG_CONFIG_HOME");
    if (!isAbsolute(config)) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.rfind(key, 0) != 0) continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) return {};
        std::string value = line.substr(key.size(), end - key.size());
        // The 5 is the length of "$HOME": with home "/home/me", "$HOME/Shots" becomes
        // "/home/me/Shots".
        if (value.rfind("$HOME", 0) == 0) value.replace(0, 5, home);
        return isAbsolute(value) ? value : std::string();
    }
    return {};
}

// Creates the parents one after the other: for "/a/b" it makes "/a" at 2 and "/a/b" at 4. Starting
// at 1 skips the root's slash. Folders that already exist are fine.
bool makeFolders(const std::string& path, std::string& error) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

// Without HOME, just an absolute XDG_PICTURES_DIR can give a folder.
std::string pictureFolder() {
    std::string base = env("XDG_PICTURES_DIR");
    const std::string home = env("HOME");
    if (!isAbsolute(base)) base = home.empty() ? std::string() : fromUserDirs(home);
    if (base.empty() && !home.empty()) base = home + "/Pictures";
    return base.empty() ? base : base + "/Zorvik";
}

bool PictureFolder::save(const uint32_t* pixels, int width, int height, std::string& where) {
    const std::string folder = pictureFolder();
    if (folder.empty()) {
        where = "no home folder to keep pictures in";
        return false;
    }
    if (!makeFolders(folder, where)) return false;
    const NewPicture picture = encodePictureNow(pixels, width, height);
    const std::string& png = picture.png;
    if (png.empty()) {
        where = "the picture could not be encoded";
        return false;
    }
    // Tries numbers 1 to 99 and moves on when a name is taken.
    for (int n = 1; n < 100; ++n) {
        const std::string path = picturePath(folder, '/', picture.name, n);
        // O_EXCL makes the test for an existing file and the creation one step, so two running
        // copies cannot both take the same name.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            where = "cannot create " + path + ": " + std::strerror(errno);
            return false;
        }
        size_t done = 0;
        // write may take just part of the data, so it continues from `done` until the whole
        // picture is out.
        while (done < png.size()) {
            ssize_t w = write(fd, png.data() + done, png.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += size_t(w);
        }
        // Kept before close, which may set errno itself.
        const int writeErrno = errno;
        // close is checked too, as some file systems report a failed write just then.
        if (close(fd) != 0 || done != png.size()) {
            unlink(path.c_str());  // no half picture left behind
            where = "cannot write " + path + ": " +
                    std::strerror(done != png.size() ? writeErrno : errno);
            return false;
        }
        where = path;
        return true;
    }
    where = "too many pictures named " + picture.name;
    return false;
}

}  // namespace platform::posix

}  // namespace zorvik
