// The machine identifier in the registry and its text form.
#include "online/computer_id.h"

#include <cstdio>

#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace zorvik::online {

// Keeps one 16-byte identifier in memory, fills it from the registry or from a newly made GUID,
// and formats it as text. Call refreshComputerId() before the overload without arguments, which
// formats whatever this array holds.
std::array<uint8_t, 16> computerId{};

void refreshComputerId() {
    platform::Registry& registry = platform::registry();
    const platform::RegistryKey key = registry.createKey("SOFTWARE\\tolvo\\ComputerID", nullptr);
    if (key == 0) return;
    platform::RegistryType type = platform::RegistryType::None;
    // Tells the query how many bytes the array can take.
    uint32_t size = uint32_t(computerId.size());
    // A shorter value fills the first bytes and leaves the rest as they were.
    if (!registry.queryValue(key, "ID", &type, computerId.data(), &size)) {
        // Made in a separate array, so if no GUID can be made the bytes in memory stay and nothing
        // is stored.
        std::array<uint8_t, 16> fresh{};
        if (platform::system().newGuid(fresh)) {
            computerId = fresh;
            registry.setValue(key, "ID", platform::RegistryType::Binary, computerId.data(),
                              uint32_t(computerId.size()));
        }
    }
    registry.closeKey(key);
}

std::string computerIdText(const std::array<uint8_t, 16>& b) {
    // The first three groups are little-endian numbers: bytes 78 56 34 12 print as 12345678. The
    // last eight bytes print in memory order.
    const uint32_t d1 =
        uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    const unsigned d2 = unsigned(b[4]) | unsigned(b[5]) << 8;
    const unsigned d3 = unsigned(b[6]) | unsigned(b[7]) << 8;
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  unsigned(d1), d2, d3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string computerIdText() { return computerIdText(computerId); }

}  // namespace zorvik::online
