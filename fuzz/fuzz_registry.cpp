// The REGEDIT4 reader on arbitrary text: whatever it accepts must write back to a file that
// reads as the same hive.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/posix/posix_registry.h"

using namespace zorvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::Hive hive;
    std::string error;
    if (!platform::parseHiveFile(text, hive, &error)) {
        if (error.empty() || !hive.keys.empty()) std::abort();
        return 0;
    }
    platform::Hive again;
    if (!platform::parseHiveFile(platform::formatHiveFile(hive), again, &error) || !(again == hive))
        std::abort();
    return 0;
}
