// Whole reads with a bound, and the folder's part of writing and moving aside.
#include "platform/folder_user_data.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zorvik {

namespace platform {

// Turns a data file's name into a path under one folder and does the plain file work there:
// reading, listing, deleting and making subfolders. Paths are built in one place, path(), while
// replacing a file and moving one aside go to replaceFile and moveFileAside, which the backend
// supplies. With an empty folder the methods answer without touching the disk.
FolderUserData::FolderUserData(std::string folder, char sep)
    : dir(std::move(folder)), separator(sep) {}

FileRead FolderUserData::read(const std::string& name, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    if (dir.empty()) return FileRead::Missing;
    std::FILE* f = std::fopen(path(name).c_str(), "rb");
    if (!f) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    char buf[16384];
    // Reads until more than maxBytes are held or the file ends, and the cut below leaves one byte
    // over the limit, so a caller can tell a file that is too long: with maxBytes 10, a 50-byte
    // file comes back as 11 bytes and still answers Read.
    while (bytes.size() <= maxBytes) {
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        bytes.append(buf, n);
        if (n < sizeof buf) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        bytes.clear();
        return FileRead::Unreadable;
    }
    if (bytes.size() > maxBytes + 1) bytes.resize(maxBytes + 1);
    return FileRead::Read;
}

std::string FolderUserData::path(const std::string& name) const {
    std::string p = dir + separator + name;
    // Starts after the joining separator, so slashes in the folder itself stay as given.
    for (size_t i = dir.size() + 1; i < p.size(); ++i)
        if (p[i] == '/') p[i] = separator;
    return p;
}

bool FolderUserData::write(const std::string& name, const std::string& bytes) {
    if (dir.empty()) return false;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // Inside the data folder only: the backend makes that one, with the rights it needs
        // (on POSIX the atomic write makes a missing folder chain private itself).
        std::error_code ec;
        const std::string sub = path(name.substr(0, slash));
        // A folder that already exists gives false without an error, so only a real failure goes
        // on to create the chain.
        if (!std::filesystem::create_directory(sub, ec) && ec && separator == '\\')
            std::filesystem::create_directories(sub, ec);
    }
    return replaceFile(path(name), bytes);
}

std::vector<std::string> FolderUserData::list(const std::string& folder) {
    std::vector<std::string> names;
    if (dir.empty()) return names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        // Names come back with '/', ready to hand to read or remove.
        if (it->is_regular_file(ec)) names.push_back(folder + "/" + it->path().filename().string());
    }
    return names;
}

bool FolderUserData::remove(const std::string& name) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::remove(path(name), ec) && !ec;
}

std::string FolderUserData::keepAside(const std::string& name) {
    return dir.empty() ? std::string() : moveFileAside(path(name));
}

std::string FolderUserData::describe(const std::string& name) const {
    return dir.empty() ? name + " (kept for this run only)" : path(name);
}

}  // namespace platform

}  // namespace zorvik
