#pragma once
// Facts about the machine and the program that the score report carries, and the source of
// new machine identifiers.
#include <array>
#include <cstdint>
#include <string>

namespace zorvik {

namespace platform {

struct OsVersion {
    uint32_t major = 0, minor = 0, build = 0;
};

// Processor types as the report names them; anything else is reported as unknown.
namespace cpu {
constexpr uint32_t Intel386 = 386;
constexpr uint32_t Intel486 = 486;
constexpr uint32_t Pentium = 586;
constexpr uint32_t MipsR4000 = 4000;
constexpr uint32_t Alpha21064 = 21064;
constexpr uint32_t Amd64 = 8664;
constexpr uint32_t Arm = 2577;
}  // namespace cpu

class System {
public:
    virtual ~System() = default;
    virtual OsVersion version() = 0;
    virtual uint32_t processorType() = 0;
    // The path of the running program's own executable file; empty when unknown.
    virtual std::string executablePath() = 0;
    // 16 fresh random bytes for a new machine identifier; false when none can be had.
    virtual bool newGuid(std::array<uint8_t, 16>& out) = 0;
    // A clock in whole seconds, for the speed figure; it must move on while polled.
    virtual uint32_t seconds() = 0;
};

// The processor type for a machine name as `uname` gives it.
uint32_t processorTypeFromMachine(const std::string& machine);
// Major, minor and build from a kernel release such as "6.1.0-18-amd64".
OsVersion versionFromRelease(const std::string& release);

}  // namespace platform

}  // namespace zorvik
