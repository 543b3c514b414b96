// The registry is the desktop's hive over a file in Emscripten's memory file system,
// loaded from the page's storage and written back after every change, so that both keep
// the one REGEDIT4 text form.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "platform/posix/posix_registry.h"
#include "platform/posix/registry_text.h"
#include "platform/web/web_services.h"
#include "platform/web/web_storage.h"

namespace zorvik {

namespace platform::web {

namespace {

constexpr const char* kHiveName = "machine.reg";
constexpr const char* kHivePath = "/zorvik/machine.reg";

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
    bool setValue(RegistryKey key, const std::string& name, RegistryType type, const uint8_t* bytes,
                  uint32_t size) override {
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
            std::fprintf(stderr,
                         "zorvik: the browser did not keep the settings (storage full or "
                         "turned off)\n");
    }
};

}  // namespace

Registry* createRegistry() { return new WebRegistry(); }

}  // namespace platform::web

}  // namespace zorvik
