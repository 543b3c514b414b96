// The machine facts of a POSIX system: uname, /proc/self/exe, getrandom and the monotonic
// clock.
#include "platform/posix/posix_machine_facts.h"

#include <sys/random.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace zorvik {

namespace platform {

// Gives a default OsVersion when uname fails.
OsVersion PosixSystem::version() {
    utsname u{};
    if (uname(&u) != 0) return {};
    return versionFromRelease(u.release);
}

uint32_t PosixSystem::processorType() {
    utsname u{};
    if (uname(&u) != 0) return 0;
    return processorTypeFromMachine(u.machine);
}

// readlink writes no terminating zero, so the string is built from the returned length. Empty when
// the link cannot be read.
std::string PosixSystem::executablePath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, size_t(n));
}

// getrandom may be interrupted or deliver fewer bytes than asked, so the loop goes on until all 16
// are there. On false, `out` may be partly filled.
bool PosixSystem::newGuid(std::array<uint8_t, 16>& out) {
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = getrandom(out.data() + got, out.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += size_t(n);
    }
    // Marked as a random (version 4) identifier.
    out[7] = uint8_t((out[7] & 0x0F) | 0x40);
    // Sets the top two bits to 10, the standard variant: 0xFF becomes 0xBF. The version sits in
    // byte 7, not 6, as in a GUID whose third field is stored low byte first.
    out[8] = uint8_t((out[8] & 0x3F) | 0x80);
    return true;
}

// Counts from an arbitrary start and ignores changes to the wall clock, so just differences
// between two calls mean something.
uint32_t PosixSystem::seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint32_t(t.tv_sec);
}

}  // namespace platform

}  // namespace zorvik
