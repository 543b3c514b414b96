/*
 * Gives a test a scratch folder that lives as long as its TempDir object, and reads and writes
 * whole files as unchanged bytes.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zorvik {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorvik-test-XXXXXX").string();
        // mkdtemp fills in the X's in place, so it needs a writable buffer; on failure dir stays
        // empty.
        char* made = mkdtemp(pattern.data());
        if (made) dir = made;
    }
    ~TempDir() {
        // With an error code, remove_all reports failure without throwing from the destructor.
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace zorvik
