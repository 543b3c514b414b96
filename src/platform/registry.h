#pragma once
#include <cstdint>
#include <string>

#include "base/little_endian.h"

namespace zorvik {

namespace platform {

using RegistryKey = uint32_t;  // 0 is no key

enum class RegistryType : uint32_t { None = 0, String = 1, Binary = 3, Dword = 4 };

// The machine hive: keys below the machine root, values kept as raw typed bytes.
class Registry {
public:
    virtual ~Registry() = default;
    // Opens the key, creating it when missing; `created` tells which. 0 on failure.
    virtual RegistryKey createKey(const std::string& path, bool* created) = 0;
    // Copies at most *size bytes into `buffer`; *size becomes the value's length. False when
    // the value is missing or longer than the buffer.
    virtual bool queryValue(RegistryKey key, const std::string& name, RegistryType* type,
                            uint8_t* buffer, uint32_t* size) = 0;
    virtual bool setValue(RegistryKey key, const std::string& name, RegistryType type,
                          const uint8_t* bytes, uint32_t size) = 0;
    virtual void closeKey(RegistryKey key) = 0;
    // Adds `delta` to the 32-bit number stored under `name` as it is now (whatever bytes fit
    // in four; 0 when missing) and stores the sum as a number, in one step that no other
    // program sharing the store can split. `total` receives the sum. A store that no one else
    // shares may use the plain query and set.
    virtual bool addToDword(RegistryKey key, const std::string& name, uint32_t delta,
                            uint32_t* total) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        uint32_t size = sizeof bytes;
        if (!queryValue(key, name, nullptr, bytes, &size))
            bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
        const uint32_t sum = le::read32(bytes) + delta;  // wraps like the stored 32 bits
        le::write32(bytes, sum);
        if (!setValue(key, name, RegistryType::Dword, bytes, 4)) return false;
        if (total) *total = sum;
        return true;
    }
};

}  // namespace platform

}  // namespace zorvik
