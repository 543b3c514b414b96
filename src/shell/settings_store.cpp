// The values that outlive a run, in one registry key.
#include "shell/settings_store.h"

#include <cstring>

#include "base/little_endian.h"
#include "platform/platform.h"

namespace zorvik {

SettingsStore settings;

// The program-wide store is destroyed after the entry point returns, when the backend that
// held the registry may be gone already; the shell calls close() while it still exists. A
// key handle holds no data, so one left open at exit loses nothing.
SettingsStore::~SettingsStore() = default;

void SettingsStore::close() {
    if (key && platform::services().registry) platform::registry().closeKey(key);
    key = 0;
}

bool SettingsStore::open(const char* path) {
    if (!path || !platform::services().registry) return false;
    if (key) platform::registry().closeKey(key);
    bool created = false;
    key = platform::registry().createKey(path, &created);
    disposition = created ? 1 : 2;  // a new key, or one that was there
    return key != 0;
}

uint32_t SettingsStore::readDword(const char* name) {
    if (!key || !name) return 0;
    // Whatever bytes fit in four are the number; the value's type is not looked at.
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint32_t size = sizeof bytes;
    if (!platform::registry().queryValue(key, name, nullptr, bytes, &size)) return 0;
    return le::read32(bytes);
}

const char* SettingsStore::readString(const char* name) {
    if (!key || !name) return nullptr;
    uint32_t size = sizeof textBuffer;
    if (!platform::registry().queryValue(key, name, nullptr, reinterpret_cast<uint8_t*>(textBuffer),
                                         &size))
        return nullptr;
    // A value that fills the whole buffer leaves no room for the terminating zero unless it
    // brought its own; then it is too long to read, like any longer value.
    if (size == sizeof textBuffer) {
        if (textBuffer[size - 1] != '\0') return nullptr;
        return textBuffer;
    }
    textBuffer[size] = '\0';
    return textBuffer;
}

bool SettingsStore::writeDword(const char* name, uint32_t value) {
    if (!key || !name) return false;
    uint8_t bytes[4];
    le::write32(bytes, value);
    return platform::registry().setValue(key, name, platform::RegistryType::Dword, bytes, 4);
}

bool SettingsStore::addDword(const char* name, uint32_t delta, uint32_t* total) {
    if (!key || !name) return false;
    return platform::registry().addToDword(key, name, delta, total);
}

bool SettingsStore::writeString(const char* name, const char* text) {
    if (!key || !name || !text) return false;
    // The characters only, without the terminating zero: readers add their own.
    return platform::registry().setValue(key, name, platform::RegistryType::String,
                                         reinterpret_cast<const uint8_t*>(text),
                                         uint32_t(std::strlen(text)));
}

}  // namespace zorvik
