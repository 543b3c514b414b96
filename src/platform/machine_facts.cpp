// Pure helpers behind the shell and system capabilities, shared by every backend.
#include <cctype>
#include <cstdlib>

#include "platform/shell.h"
#include "platform/system.h"

namespace zorvik {

namespace platform {

bool isWebUrl(std::string_view url) {
    auto startsNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        // Only the URL's characters are lowered, so the prefixes themselves must be written in
        // lower case.
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    size_t rest = 0;
    if (startsNoCase("http://"))
        rest = 7;
    else if (startsNoCase("https://"))
        rest = 8;
    else
        return false;
    if (url.size() == rest) return false;  // no host
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned value matters: where char is signed, bytes from 0x80 up would be negative
        // and fail the test for blanks and control characters.
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return true;
}

uint32_t processorTypeFromMachine(const std::string& m) {
    if (m == "i386") return cpu::Intel386;
    if (m == "i486") return cpu::Intel486;
    if (m == "i586" || m == "i686") return cpu::Pentium;
    if (m == "x86_64" || m == "amd64") return cpu::Amd64;
    // Only the beginning counts here, so "armv7l" and "arm64" both give Arm. "aarch64" does not
    // begin that way and needs its own test.
    if (m.rfind("arm", 0) == 0 || m == "aarch64") return cpu::Arm;
    if (m.rfind("mips", 0) == 0) return cpu::MipsR4000;
    if (m == "alpha") return cpu::Alpha21064;
    return 0;
}

// Reads up to three numbers separated by dots and stops at the first thing that breaks the
// pattern: "5.15.0-91" gives 5, 15 and 0. Parts not reached keep the value OsVersion starts them
// with.
OsVersion versionFromRelease(const std::string& release) {
    OsVersion v;
    uint32_t* parts[3] = {&v.major, &v.minor, &v.build};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (pos >= release.size() || !std::isdigit(static_cast<unsigned char>(release[pos]))) break;
        uint64_t n = 0;
        while (pos < release.size() && std::isdigit(static_cast<unsigned char>(release[pos]))) {
            n = n * 10 + uint64_t(release[pos] - '0');
            // Capping after each digit keeps the next n * 10 + 9 well inside 64 bits, however many
            // digits follow.
            if (n > 0xFFFFFFFFull) n = 0xFFFFFFFFull;
            ++pos;
        }
        *parts[i] = uint32_t(n);
        if (pos < release.size() && release[pos] == '.')
            ++pos;
        else
            break;
    }
    return v;
}

}  // namespace platform

}  // namespace zorvik
