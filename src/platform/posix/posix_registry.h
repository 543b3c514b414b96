#pragma once
// The registry of the desktop backends: the machine hive in memory, kept in a REGEDIT4
// file (see registry_text.h for the form).
#include <functional>
#include <map>
#include <string>

#include "platform/posix/registry_text.h"
#include "platform/registry.h"

namespace zorvik {

namespace platform {

// The registry over a hive, kept in a file when `filePath` is not empty. Every change
// rewrites the whole file through a temporary file that is synced and then renamed over
// it, so the file on disk is always either the old or the new one. Other copies of the
// program may share the file: each change is made to the file's contents as they are at
// that moment, under a lock on the folder, so that no copy's change undoes another's. A
// change that cannot be saved is reported on standard error with the file and the reason.
class HiveRegistry : public Registry {
public:
    explicit HiveRegistry(std::string filePath = {});
    RegistryKey createKey(const std::string& path, bool* created) override;
    bool queryValue(RegistryKey key, const std::string& name, RegistryType* type, uint8_t* buffer,
                    uint32_t* size) override;
    bool setValue(RegistryKey key, const std::string& name, RegistryType type, const uint8_t* bytes,
                  uint32_t size) override;
    void closeKey(RegistryKey key) override;
    bool addToDword(RegistryKey key, const std::string& name, uint32_t delta,
                    uint32_t* total) override;

    const Hive& hive() const { return data; }
    const std::string& filePath() const { return path; }
    // Where a damaged file was moved; empty when none was.
    const std::string& movedAside() const { return badPath; }
    bool writable() const { return canWrite; }

    // Called with the temporary file's path once it is written and synced, just before the
    // rename. Returning false abandons the write there, as a crash at that moment would.
    std::function<bool(const std::string& tempPath)> beforeRename;

private:
    void loadFile();
    // Applies `change` to the hive as the file holds it now and saves the result; the hive
    // in memory becomes that result. False, with the hive unchanged, when `change` refuses
    // or the file cannot be written.
    bool commit(const std::function<bool(Hive&)>& change);
    bool writeFile(const Hive& hive);
    void reportWriteFailure(const std::string& why);
    std::string lastReported;
    std::string path;
    std::string badPath;
    bool canWrite = true;
    Hive data;
    std::map<RegistryKey, std::string> open;  // handle → folded key path
    RegistryKey nextHandle = 1;
};

// $XDG_CONFIG_HOME/zorvik/machine.reg, or ~/.config/zorvik/machine.reg; empty when neither
// can be found.
std::string defaultHivePath();

// The REGEDIT4 file under $XDG_CONFIG_HOME/zorvik/ (shared by every desktop backend).
Registry* createFileRegistry();

}  // namespace platform

}  // namespace zorvik
