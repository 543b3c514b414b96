// Fixed machine facts.
#include "platform/headless/headless_machine_facts.h"

#include <unistd.h>

namespace zorvik {

namespace platform::headless {

std::string HeadlessSystem::executablePath() {
    if (!exePath.empty()) return exePath;
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

bool HeadlessSystem::newGuid(std::array<uint8_t, 16>& out) {
    if (!guidWorks) return false;
    // A known sequence: identifier n is the bytes n*16 .. n*16+15.
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(guidsMade * 16 + i);
    ++guidsMade;
    return true;
}

uint32_t HeadlessSystem::seconds() {
    return uint32_t(reads++ / (readsPerSecond ? readsPerSecond : 1));
}

}  // namespace platform::headless

}  // namespace zorvik
