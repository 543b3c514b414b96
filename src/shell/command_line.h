#pragma once
// The desktop programs' command line: the server to use, help and version.
#include <cstdio>

namespace zorvik {

// Reads the arguments of `zorvik`. Sets the server override for `--server URL`; prints the
// help or the version to `out`, or a wrong option and the usage to `err`. Returns -1 when
// the game is to start, else the exit status: 0 after help or version, 2 for a wrong option.
int readCommandLine(int argc, const char* const* argv, std::FILE* out = stdout,
                    std::FILE* err = stderr);

// The version the programs report, such as "0.1.0".
const char* programVersion();

}  // namespace zorvik
