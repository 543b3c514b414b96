#pragma once
// The settings in the system registry. Keys named below the machine root go to
// HKEY_CURRENT_USER, the user's own part, except the ones listed as machine-wide (the
// computer's identity): those go to HKEY_LOCAL_MACHINE, or to HKEY_CURRENT_USER when the
// user may not write there.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace zorvik {

namespace platform::win32 {

class Win32Registry : public Registry {
public:
    // The roots are parameters so that tests can point them at keys of their own.
    explicit Win32Registry(std::vector<std::string> machineKeys,
                           HKEY machineRoot = HKEY_LOCAL_MACHINE,
                           HKEY userRoot = HKEY_CURRENT_USER);
    ~Win32Registry() override;
    RegistryKey createKey(const std::string& path, bool* created) override;
    bool queryValue(RegistryKey key, const std::string& name, RegistryType* type, uint8_t* buffer,
                    uint32_t* size) override;
    bool setValue(RegistryKey key, const std::string& name, RegistryType type, const uint8_t* bytes,
                  uint32_t size) override;
    void closeKey(RegistryKey key) override;

    // Where the last createKey of a machine-wide key went: false when it fell back to the
    // user's part.
    bool lastKeyOnMachine() const { return onMachine; }

private:
    bool machineWide(const std::string& path) const;
    std::vector<std::string> machineKeys;  // compared without regard to case
    HKEY machineRoot;
    HKEY userRoot;
    std::map<RegistryKey, HKEY> open;
    RegistryKey nextHandle = 1;
    bool onMachine = false;
};

}  // namespace platform::win32

}  // namespace zorvik
