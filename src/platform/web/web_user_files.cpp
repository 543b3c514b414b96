// The player's files in the page's storage, one key each.
#include "platform/user_data.h"
#include "platform/web/web_js.h"
#include "platform/web/web_services.h"
#include "platform/web/web_storage.h"

namespace zorvik {

namespace platform::web {

namespace {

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

UserData* createUserFiles() { return new StorageUserData(); }

}  // namespace platform::web

}  // namespace zorvik
