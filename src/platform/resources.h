#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace zorvik {

namespace platform {

// A resource is found by type ("RCDATA", "WAVE", "ICON", "MENU", "DIALOG", "TEXT") and by
// number or by name. The bytes are built into the program and live as long as it does.
struct ResourceName {
    uint32_t number = 0;  // used when text is empty
    std::string_view text;
    constexpr ResourceName(uint32_t n) : number(n) {}
    constexpr ResourceName(std::string_view t) : text(t) {}
    constexpr ResourceName(const char* t) : text(t) {}
    bool isNumber() const { return text.empty(); }
};

// The bytes of a resource, or nullopt-like empty span with found = false.
struct Resource {
    bool found = false;
    std::span<const uint8_t> bytes;
};

Resource findResource(std::string_view type, ResourceName name);
// The same for callers to whom "no such resource" is an ordinary answer (a name that may
// be a disk file instead): nothing is reported.
Resource probeResource(std::string_view type, ResourceName name);

// The generated table the embedder writes (one entry per line of resources/resources.txt).
struct ResourceEntry {
    const char* type;
    uint32_t number;   // 0 when named
    const char* name;  // nullptr when numbered
    const uint8_t* data;
    uint32_t size;
};
extern const ResourceEntry kResourceTable[];
extern const uint32_t kResourceCount;

// Where the lookups search. The generated table installs itself before main() in every
// program or test that links zorvik_resources; without it every lookup finds nothing, so
// the platform layer itself builds and tests without waiting for the assets.
void installResourceTable(const ResourceEntry* entries, uint32_t count);

}  // namespace platform

}  // namespace zorvik
