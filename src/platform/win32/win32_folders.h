#pragma once
// Folders and paths of the Windows backend, in the 8-bit form the C runtime's narrow calls
// open.
#include <string>

namespace zorvik {

namespace platform::win32 {

// A known folder (the roaming application data, the pictures) with a sub-folder, created;
// empty when it cannot be had or named so.
std::string appDataFolder();
std::string picturesFolder();

// A path in the ANSI code page, else the short form of the (existing) path; empty when
// neither can carry it.
std::string narrowPath(const std::wstring& wide);

}  // namespace platform::win32

}  // namespace zorvik
