// Finding a built-in resource by type and number or name in the generated table.
#include "platform/resources.h"

#include <cstdio>
#include <set>
#include <string>

namespace zorvik {

namespace platform {

namespace {
bool sameType(const char* a, std::string_view b) {
    // Resource types compare without regard to case, as resource compilers treat them.
    size_t n = 0;
    for (; a[n]; ++n) {
        if (n >= b.size()) return false;
        char x = a[n], y = b[n];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return n == b.size();
}

bool sameName(const ResourceEntry& e, const ResourceName& name) {
    if (name.isNumber()) return e.name == nullptr && e.number == name.number;
    return e.name != nullptr && sameType(e.name, name.text);
}

// Each missing resource is reported once, however often the game asks for it.
void reportMissing(std::string_view type, const ResourceName& name) {
    static std::set<std::string> reported;
    std::string key(type);
    key += ' ';
    key += name.isNumber() ? std::to_string(name.number) : '"' + std::string(name.text) + '"';
    if (reported.insert(key).second)
        std::fprintf(stderr, "zorvik: resource %s is missing\n", key.c_str());
}
const ResourceEntry* installedTable = nullptr;
uint32_t installedCount = 0;

}  // namespace

void installResourceTable(const ResourceEntry* entries, uint32_t count) {
    installedTable = entries;
    installedCount = entries ? count : 0;
}

Resource probeResource(std::string_view type, ResourceName name) {
    for (uint32_t i = 0; i < installedCount; ++i) {
        const ResourceEntry& e = installedTable[i];
        if (!sameType(e.type, type) || !sameName(e, name)) continue;
        if (e.size == 0 || e.data == nullptr) break;  // listed but not built: missing
        return Resource{true, std::span<const uint8_t>(e.data, e.size)};
    }
    return Resource{};
}

Resource findResource(std::string_view type, ResourceName name) {
    Resource r = probeResource(type, name);
    if (!r.found) reportMissing(type, name);
    return r;
}

}  // namespace platform

}  // namespace zorvik
