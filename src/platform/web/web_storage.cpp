// localStorage holds the files' bytes one character per byte. The registry is the desktop's
// hive over a file in Emscripten's memory file system, loaded from the page's storage and
// written back after every change, so that both keep the one text form.
#include "platform/web/web_storage.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/posix/registry_file.h"
#include "platform/posix/registry_text.h"
#include "platform/web/web_js.h"

namespace zorvik {

namespace platform::web {

std::string storageKey(const std::string& name) { return "zorvik/" + name; }

std::string takeBuffer(char* bytes, uint32_t len) {
    if (!bytes) return {};
    std::string s(bytes, len);
    std::free(bytes);
    return s;
}

namespace {

constexpr const char* kHiveName = "machine.reg";
constexpr const char* kHivePath = "/zorvik/machine.reg";

// The stored bytes; false when missing or the storage cannot be read.
bool load(const std::string& key, std::string& out) {
    uint32_t len = 0;
    char* p = zw_storage_get(key.data(), key.size(), &len);
    if (p == nullptr || p == reinterpret_cast<char*>(-1)) return false;
    out = takeBuffer(p, len);
    return true;
}

bool store(const std::string& key, const std::string& bytes) {
    return zw_storage_set(key.data(), key.size(), bytes.data(), bytes.size()) != 0;
}

// A name beside `key` that nothing is stored under yet: ".bad", then ".bad.1", ...
std::string freeBadKey(const std::string& key) {
    std::string candidate = key + ".bad";
    for (int i = 1; zw_storage_has(candidate.data(), candidate.size()) && i < 1000; ++i)
        candidate = key + ".bad." + std::to_string(i);
    return candidate;
}

// The stored hive into the memory file system, before the registry reads it.
std::string prepareHiveFile() {
    ::mkdir("/zorvik", 0700);
    std::string text;
    if (load(storageKey(kHiveName), text)) {
        std::ofstream f(kHivePath, std::ios::binary | std::ios::trunc);
        f.write(text.data(), std::streamsize(text.size()));
    }
    return kHivePath;
}

class WebRegistry : public HiveRegistry {
public:
    WebRegistry() : HiveRegistry(prepareHiveFile()) {
        if (!movedAside().empty()) {
            // The damaged text stays in the page's storage too, for whoever wants to look.
            const std::string key = storageKey(kHiveName);
            std::string text;
            if (load(key, text)) store(freeBadKey(key), text);
            save();
        }
    }
    RegistryKey createKey(const std::string& path, bool* created) override {
        const RegistryKey k = HiveRegistry::createKey(path, created);
        if (k && created && *created) save();
        return k;
    }
    bool setValue(RegistryKey key, const std::string& name, RegistryType type,
                  const uint8_t* bytes, uint32_t size) override {
        const bool ok = HiveRegistry::setValue(key, name, type, bytes, size);
        if (ok) save();
        return ok;
    }
    bool addToDword(RegistryKey key, const std::string& name, uint32_t delta,
                    uint32_t* total) override {
        const bool ok = HiveRegistry::addToDword(key, name, delta, total);
        if (ok) save();
        return ok;
    }

private:
    void save() {
        if (!store(storageKey(kHiveName), formatHiveFile(hive())))
            std::fprintf(stderr, "zorvik: the browser did not keep the settings (storage full or "
                                 "turned off)\n");
    }
};

class StorageUserData : public UserData {
public:
    FileRead read(const std::string& name, std::string& bytes, size_t maxBytes) override {
        const std::string key = storageKey(name);
        uint32_t len = 0;
        char* p = zw_storage_get(key.data(), key.size(), &len);
        if (p == reinterpret_cast<char*>(-1)) return FileRead::Unreadable;
        if (!p) return FileRead::Missing;
        bytes = takeBuffer(p, len);
        if (bytes.size() > maxBytes + 1) bytes.resize(maxBytes + 1);
        return FileRead::Read;
    }
    bool write(const std::string& name, const std::string& bytes) override {
        // One setItem: the stored value is the old one or the new one, never a mix.
        return store(storageKey(name), bytes);
    }
    std::string keepAside(const std::string& name) override {
        const std::string key = storageKey(name);
        std::string bytes;
        if (!load(key, bytes)) return {};
        const std::string target = freeBadKey(key);
        if (!store(target, bytes)) return {};
        zw_storage_remove(key.data(), key.size());
        return describeKey(target);
    }
    std::string describe(const std::string& name) const override {
        return describeKey(storageKey(name));
    }
    std::string userName() const override { return {}; }

private:
    static std::string describeKey(const std::string& key) {
        return "this site's storage in the browser (" + key + ")";
    }
};

}  // namespace

Registry* createStorageRegistry() { return new WebRegistry(); }
UserData* createStorageUserData() { return new StorageUserData(); }

}  // namespace platform::web

}  // namespace zorvik
