#pragma once
// Runs the verifier program on one recording in a process that cannot harm the server: its
// own process group, killed at a deadline; an address-space limit; no inherited files but
// the two pipes; the empty folder as its working folder; no sockets (a system-call filter
// refuses them, and the verifier confines itself further once it has read its input); it
// dies with the server.

#include <string>
#include <vector>

namespace zorvik::server {

struct SandboxLimits {
    int timeLimitMs = 5000;
    int memoryMiB = 256;   // 0: no limit
    std::string emptyDir;  // working folder; must exist and hold nothing
};

struct SandboxRun {
    enum class End {
        Answered,  // exited normally with a line on its standard output
        TimedOut,  // killed at the deadline
        Crashed,   // ended by a signal, or exited without a line, or with a status it never uses
        NotRun,    // could not be started (the program is missing, out of processes)
    };
    End end = End::NotRun;
    std::string line;  // the first line it wrote, without the line break
    int exitStatus = -1;
    int signal = 0;
    std::string detail;  // for the log: what went wrong
};

// Starts `program` with `args` (argv[1..]), writes `input` to its standard input, and reads
// its first line. Safe to call from several threads at once.
SandboxRun runSandboxed(const std::string& program, const std::vector<std::string>& args,
                        const std::string& input, const SandboxLimits& limits);

}  // namespace zorvik::server
