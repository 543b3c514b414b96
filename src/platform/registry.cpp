// What every registry can do with its own query and set.
#include "platform/registry.h"

#include <cstring>

#include "base/little_endian.h"

namespace zorvik {

namespace platform {

bool Registry::addToDword(RegistryKey key, const std::string& name, uint32_t delta,
                          uint32_t* total) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint32_t size = sizeof bytes;
    if (!queryValue(key, name, nullptr, bytes, &size)) std::memset(bytes, 0, sizeof bytes);
    const uint32_t sum = le::read32(bytes) + delta;  // wraps like the stored 32 bits
    le::write32(bytes, sum);
    if (!setValue(key, name, RegistryType::Dword, bytes, 4)) return false;
    if (total) *total = sum;
    return true;
}

}  // namespace platform

}  // namespace zorvik
