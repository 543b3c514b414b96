#pragma once
// What the online layer and the desktop features ask of Windows: the browser, machine
// facts, the player's files, screenshots, and HTTP through WinINet loaded at run time.
#include <string>

#include "platform/internet.h"
#include "platform/pictures.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/user_data.h"

namespace zorvik {

namespace platform::win32 {

class Win32Shell : public Shell {
public:
    // ShellExecute's "open" of an http or https URL; anything else is refused unopened.
    bool openUrl(std::string_view url) override;
};

class Win32System : public System {
public:
    OsVersion version() override;
    uint32_t processorType() override;
    std::string executablePath() override;
    bool newGuid(std::array<uint8_t, 16>& out) override;
    uint32_t seconds() override;
};

// Files in one folder, named in the 8-bit form the C runtime opens.
class Win32UserData : public UserData {
public:
    // An empty folder keeps nothing on disk: every read finds nothing, every write fails.
    explicit Win32UserData(std::string folder);
    FileRead read(const std::string& name, std::string& bytes, size_t maxBytes) override;
    bool write(const std::string& name, const std::string& bytes) override;
    std::string keepAside(const std::string& name) override;
    std::string describe(const std::string& name) const override;
    std::string userName() const override;

private:
    std::string path(const std::string& name) const { return dir + "\\" + name; }
    std::string dir;
};

// Screenshots in <the user's Pictures folder>\Zorvik\.
class Win32Pictures : public Pictures {
public:
    bool save(const uint32_t* pixels, int width, int height, std::string& where) override;
};

// A known folder (the roaming application data, the pictures) with a sub-folder, created,
// in the 8-bit form; empty when it cannot be had or named so.
std::string appDataFolder();
std::string picturesFolder();

// `libraryFile` empty: %ZORVIK_HTTP_LIBRARY%, else "wininet.dll".
InternetLibrary* createWinInet(const std::string& libraryFile = {});

}  // namespace platform::win32

}  // namespace zorvik
