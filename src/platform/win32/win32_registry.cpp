/*
 * Gives callers numeric handles for registry keys and keeps the real HKEY behind each one in the
 * `open` map. createKey picks the root by comparing the folded path with the machine-wide list,
 * opens or creates the key there and records it; the value calls look the handle up again. A
 * handle that is not in the map makes them fail without reaching the system. Handle 0 stands for
 * failure.
 */
#include "platform/win32/win32_registry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zorvik {

namespace platform::win32 {

namespace {

// Lower case and no trailing backslashes, so "Software\Abc\" and "software\abc" compare equal.
std::string folded(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    while (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

// RegCreateKeyEx with full access; the disposition tells whether the key is new.
HKEY createUnder(HKEY root, const std::string& path, bool* created, LONG* error) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    *error = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (*error != ERROR_SUCCESS) return nullptr;
    // Written only on success, so a failed first root leaves the caller's flag for the second try
    // to set.
    if (created) *created = disposition == REG_CREATED_NEW_KEY;
    return key;
}

}  // namespace

Win32Registry::Win32Registry(std::vector<std::string> keys, HKEY machine, HKEY user)
    : machineRoot(machine), userRoot(user) {
    for (std::string& k : keys) machineKeys.push_back(folded(std::move(k)));
}

// Closes the keys that callers left open.
Win32Registry::~Win32Registry() {
    for (auto& [handle, key] : open) RegCloseKey(key);
}

bool Win32Registry::machineWide(const std::string& path) const {
    const std::string p = folded(path);
    return std::find(machineKeys.begin(), machineKeys.end(), p) != machineKeys.end();
}

RegistryKey Win32Registry::createKey(const std::string& path, bool* created) {
    if (path.empty()) return 0;
    HKEY key = nullptr;
    LONG error = ERROR_SUCCESS;
    // Cleared first, so an ordinary key also answers false afterwards. An empty path returned
    // earlier and keeps the previous answer.
    onMachine = false;
    if (machineWide(path)) {
        key = createUnder(machineRoot, path, created, &error);
        onMachine = key != nullptr;
        // Without the right to write below the machine root (an ordinary user), the
        // user's own part keeps it: the identity then belongs to this user alone.
        if (!key) key = createUnder(userRoot, path, created, &error);
    } else {
        key = createUnder(userRoot, path, created, &error);
    }
    if (!key) return 0;
    RegistryKey handle = nextHandle++;
    // Skips 0, which callers read as failure.
    if (handle == 0) handle = nextHandle++;
    open[handle] = key;
    return handle;
}

bool Win32Registry::queryValue(RegistryKey handle, const std::string& name, RegistryType* type,
                               uint8_t* buffer, uint32_t* size) {
    auto it = open.find(handle);
    if (it == open.end() || !size) return false;
    // `size` brings in the buffer's capacity and takes back the value's length, even on failure: a
    // caller whose buffer was too small learns the size it needs.
    DWORD t = 0, n = *size;
    LONG r = RegQueryValueExA(it->second, name.c_str(), nullptr, &t, buffer, &n);
    *size = n;
    if (r != ERROR_SUCCESS) return false;
    if (type) *type = RegistryType(t);
    return true;
}

bool Win32Registry::setValue(RegistryKey handle, const std::string& name, RegistryType type,
                             const uint8_t* bytes, uint32_t size) {
    auto it = open.find(handle);
    // Null bytes are accepted only together with size 0, an empty value.
    if (it == open.end() || (!bytes && size)) return false;
    return RegSetValueExA(it->second, name.c_str(), 0, DWORD(type), bytes, size) == ERROR_SUCCESS;
}

void Win32Registry::closeKey(RegistryKey handle) {
    auto it = open.find(handle);
    if (it == open.end()) return;
    RegCloseKey(it->second);
    // Forgetting the handle keeps the destructor from closing the key a second time.
    open.erase(it);
}

}  // namespace platform::win32

}  // namespace zorvik
