// Whole reads with a bound, and the folder's part of writing and moving aside.
#include "platform/folder_user_data.h"

#include <cerrno>
#include <cstdio>

namespace zorvik {

namespace platform {

FolderUserData::FolderUserData(std::string folder, char sep)
    : dir(std::move(folder)), separator(sep) {}

FileRead FolderUserData::read(const std::string& name, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    if (dir.empty()) return FileRead::Missing;
    std::FILE* f = std::fopen(path(name).c_str(), "rb");
    if (!f) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    char buf[16384];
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

bool FolderUserData::write(const std::string& name, const std::string& bytes) {
    return !dir.empty() && replaceFile(path(name), bytes);
}

std::string FolderUserData::keepAside(const std::string& name) {
    return dir.empty() ? std::string() : moveFileAside(path(name));
}

std::string FolderUserData::describe(const std::string& name) const {
    return dir.empty() ? name + " (kept for this run only)" : path(name);
}

}  // namespace platform

}  // namespace zorvik
