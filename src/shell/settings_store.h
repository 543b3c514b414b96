#pragma once
#include <cstdint>

#include "platform/registry.h"

namespace zorvik {

// The few values that outlive a run, in one registry key.
class SettingsStore {
public:
    virtual ~SettingsStore();
    bool open(const char* path);
    uint32_t readDword(const char* name);
    const char* readString(const char* name);
    bool writeDword(const char* name, uint32_t value);
    bool writeString(const char* name, const char* text);
    // Adds `delta` to the number stored under `name` as the store holds it now, so that
    // other copies of the program sharing the store add up; `total` receives the sum.
    bool addDword(const char* name, uint32_t delta, uint32_t* total = nullptr);
    // Closes the key while the registry still exists; reads and writes then fail.
    void close();

    platform::RegistryKey key = 0;
    uint32_t disposition = 0;
    char textBuffer[1024] = {};
};
extern SettingsStore settings;

}  // namespace zorvik
