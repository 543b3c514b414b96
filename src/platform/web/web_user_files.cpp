// The player's files in the page's storage, one key each.
#include <string>
#include <vector>

#include "platform/user_data.h"
#include "platform/web/web_js.h"
#include "platform/web/web_services.h"
#include "platform/web/web_storage.h"

namespace zorvik {

namespace platform::web {

namespace {

// Maps each of the player's file names to one localStorage key and back. Names go in through
// storageKey, which adds "zorvik/", and list takes that prefix off again, so its results can be
// passed straight to read, remove or keepAside. The object holds no state of its own: what it
// reports comes from the page's storage at the time of the call.
class StorageUserData : public UserData {
public:
    FileRead read(const std::string& name, std::string& bytes, size_t maxBytes) override {
        const std::string key = storageKey(name);
        uint32_t len = 0;
        int unreadable = 0;
        char* p = zw_storage_get(key.data(), key.size(), &len, &unreadable);
        if (!p) return unreadable ? FileRead::Unreadable : FileRead::Missing;
        bytes = takeBuffer(p, len);
        // One byte over the limit is kept so that the caller can see the value was too long: with
        // maxBytes 100, a value of 250 bytes comes back as 101.
        if (bytes.size() > maxBytes + 1) bytes.resize(maxBytes + 1);
        return FileRead::Read;
    }
    bool write(const std::string& name, const std::string& bytes) override {
        // One setItem: the stored value is the old one or the new one, never a mix.
        return store(storageKey(name), bytes);
    }
    std::vector<std::string> list(const std::string& folder) override {
        const std::string prefix = storageKey(folder + "/");
        uint32_t len = 0;
        const std::string keys =
            takeBuffer(zw_storage_keys(prefix.data(), prefix.size(), &len), len);
        std::vector<std::string> names;
        for (size_t at = 0; at < keys.size();) {
            size_t end = keys.find('\n', at);
            if (end == std::string::npos) end = keys.size();
            // For folder "r" the prefix is "zorvik/r/": "zorvik/r/a.zvr" is listed as "r/a.zvr",
            // while "zorvik/r/old/a.zvr" has a further '/' and is left out.
            const std::string key = keys.substr(at, end - at);
            // The folder's own files, not those of a folder inside it.
            if (key.size() > prefix.size() && key.find('/', prefix.size()) == std::string::npos)
                names.push_back(key.substr(storageKey("").size()));
            at = end + 1;
        }
        return names;
    }
    bool remove(const std::string& name) override {
        const std::string key = storageKey(name);
        return zw_storage_remove(key.data(), key.size()) != 0;
    }
    std::string keepAside(const std::string& name) override {
        const std::string key = storageKey(name);
        std::string bytes;
        if (!load(key, bytes)) return {};
        const std::string target = freeBadKey(key);
        if (!store(target, bytes)) return {};
        // The original goes last, once its copy is stored: a failed load or store returns an empty
        // string and leaves it where it was.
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
