// localStorage holds the files' bytes one character per byte.
#include "platform/web/web_storage.h"

#include <cstdlib>

#include "platform/web/web_js.h"

namespace zorvik {

namespace platform::web {

// Reads and writes whole values in localStorage under keys that share the prefix "zorvik/", with
// takeBuffer turning the script's allocated buffers into strings for the callers here and in the
// other web sources.
std::string storageKey(const std::string& name) { return "zorvik/" + name; }

std::string takeBuffer(char* bytes, uint32_t len) {
    // A null buffer gives an empty string, so callers that must tell missing from empty test the
    // pointer first, as load does.
    if (!bytes) return {};
    std::string s(bytes, len);
    std::free(bytes);
    return s;
}

bool load(const std::string& key, std::string& out) {
    uint32_t len = 0;
    int unreadable = 0;
    char* p = zw_storage_get(key.data(), key.size(), &len, &unreadable);
    if (p == nullptr) return false;
    out = takeBuffer(p, len);
    return true;
}

bool store(const std::string& key, const std::string& bytes) {
    return zw_storage_set(key.data(), key.size(), bytes.data(), bytes.size()) != 0;
}

std::string freeBadKey(const std::string& key) {
    std::string candidate = key + ".bad";
    for (int i = 1; zw_storage_has(candidate.data(), candidate.size()) && i < 1000; ++i)
        candidate = key + ".bad." + std::to_string(i);
    return candidate;
}

}  // namespace platform::web

}  // namespace zorvik
