#pragma once
// The machine hive: keys below the machine root with typed values kept as raw bytes, and
// its text form, REGEDIT4:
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

namespace zorvik {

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

// Names and key paths compare without regard to ASCII case: this is their common form.
std::string foldCase(std::string_view s);

// Whether the text form can hold this key path or value name: no zero byte, CR or LF.
bool fitsOnALine(std::string_view s);

// "a\\b\\\\c\\" → "a\b\c": no empty components; empty when nothing is left.
std::string normaliseKeyPath(std::string_view path);

// False with a reason (and its line number) in `error` when the text is not a hive file.
bool parseHiveFile(std::string_view text, Hive& out, std::string* error);
std::string formatHiveFile(const Hive& hive);

}  // namespace platform

}  // namespace zorvik
