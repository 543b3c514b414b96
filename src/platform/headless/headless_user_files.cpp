// The player's data files in memory.
#include "platform/headless/headless_user_files.h"

namespace zorvik {

namespace platform::headless {

FileRead MemoryUserData::read(const std::string& name, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    auto it = files.find(name);
    // An absent name answers Missing even while `unreadable` is set.
    if (it == files.end()) return FileRead::Missing;
    if (unreadable) return FileRead::Unreadable;
    // One byte past the limit is kept, so the caller can tell a file that is too long from one
    // that just fits: with maxBytes 4, six bytes come back as five.
    bytes = it->second.substr(0, maxBytes + 1);
    return FileRead::Read;
}

bool MemoryUserData::write(const std::string& name, const std::string& bytes) {
    if (failWrites) return false;
    files[name] = bytes;
    ++writes;
    return true;
}

std::string MemoryUserData::keepAside(const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) return {};
    std::string target = name + ".bad";
    // Takes the first free name: if "a.bad" exists, "a" goes to "a.bad.1", so what was kept
    // earlier is not overwritten.
    for (int n = 1; files.count(target); ++n) target = name + ".bad." + std::to_string(n);
    // Inserting into a std::map leaves `it` valid.
    files[target] = it->second;
    files.erase(name);
    return target;
}

std::vector<std::string> MemoryUserData::list(const std::string& folder) {
    std::vector<std::string> names;
    const std::string prefix = folder + "/";
    // Lists direct children only, by full name and in the map's sorted order: for "s", "s/a" is
    // listed and "s/b/c" is not.
    for (const auto& [name, bytes] : files)
        if (name.rfind(prefix, 0) == 0 && name.find('/', prefix.size()) == std::string::npos)
            names.push_back(name);
    return names;
}

}  // namespace platform::headless

}  // namespace zorvik
