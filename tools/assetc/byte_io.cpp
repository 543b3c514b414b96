/*
 * Moves whole files between disk and byte vectors. A write goes to a temporary file that is
 * flushed, closed and only then renamed over the target, so a failure at an earlier step leaves an
 * existing target as it was.
 */
#include "byte_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <unistd.h>

namespace assetc {

bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The same folder keeps the rename within one file system, and the process id keeps two builds
    // running at once from sharing a temporary file.
    const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(long(getpid()));
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        if (error) *error = temp.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The data must reach the disk before the rename makes it visible under the final name.
    const bool flushed = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        if (error) *error = temp.string() + ": write failed";
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) *error = path.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file is a success with no bytes.
    return !in.bad();
}

}  // namespace assetc
