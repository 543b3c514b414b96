#pragma once
// The machine hive: keys below the machine root with typed values kept as raw bytes, in
// memory and, for the desktop, in a text file in REGEDIT4 form:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Game]
//   "time"=dword:0001e240
//   "lastLogin"=hex(1):61,6c,69,63,65
//
// A value is written as "text" only when that form gives back exactly its bytes (a string
// ending in its one zero byte); anything else keeps its bytes as hex(type).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace platform {

constexpr const char* kMachineRoot = "HKEY_LOCAL_MACHINE";
constexpr uint32_t kMaxValueBytes = 1u << 20;
constexpr size_t kMaxHiveFileBytes = 16u << 20;

struct RegistryValue {
    std::string name;  // as first written; compared without regard to case
    RegistryType type = RegistryType::None;
    std::vector<uint8_t> bytes;
    bool operator==(const RegistryValue&) const = default;
};

struct RegistryKeyData {
    std::string path;                   // below the machine root, components joined by '\'
    std::vector<RegistryValue> values;  // in the order first written
    bool operator==(const RegistryKeyData&) const = default;

    RegistryValue* find(std::string_view name);
};

// Keys by their path folded to lower case.
struct Hive {
    std::map<std::string, RegistryKeyData> keys;
    bool operator==(const Hive&) const = default;

    RegistryKeyData* find(std::string_view path);
    // Adds the key and every key above it; answers whether the key itself was new.
    RegistryKeyData& add(std::string_view path, bool* created);
};

// "a\\b\\\\c\\" → "a\b\c": no empty components; empty when nothing is left.
std::string normaliseKeyPath(std::string_view path);

// False with a reason (and its line number) in `error` when the text is not a hive file.
bool parseHiveFile(std::string_view text, Hive& out, std::string* error);
std::string formatHiveFile(const Hive& hive);

// The registry over a hive, kept in a file when `filePath` is not empty. Every change
// rewrites the whole file through a temporary file that is synced and then renamed over
// it, so the file on disk is always either the old or the new one.
class HiveRegistry : public Registry {
public:
    explicit HiveRegistry(std::string filePath = {});
    RegistryKey createKey(const std::string& path, bool* created) override;
    bool queryValue(RegistryKey key, const std::string& name, RegistryType* type, uint8_t* buffer,
                    uint32_t* size) override;
    bool setValue(RegistryKey key, const std::string& name, RegistryType type, const uint8_t* bytes,
                  uint32_t size) override;
    void closeKey(RegistryKey key) override;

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
    bool save();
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

}  // namespace platform
