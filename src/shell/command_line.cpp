// The desktop programs' command line.
#include "shell/command_line.h"

#include <cstring>
#include <string_view>

#include "shell/commands.h"
#include "shell/watching.h"

#ifndef ZORVIK_VERSION
// Used when the build defines no version, so --version still prints a line.
#define ZORVIK_VERSION "unknown"
#endif

namespace zorvik {

namespace {

constexpr const char* kUsage =
    "usage: zorvik [--server URL] [--help] [--version] [RECORDING.zvr]\n";

constexpr const char* kHelp =
    "Zorvik: serve the guests of a busy night club.\n"
    "\n"
    "Options:\n"
    "  --server URL   use URL (http://host:port) as the score, web and redirect server\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "  RECORDING.zvr  watch a recorded game (Esc stops, Left and Right change the speed,\n"
    "                 P pauses, Space steps while paused)\n"
    "\n"
    "Keys:\n"
    "  arrow keys             move one place\n"
    "  Space                  start, fill the tray, serve, start the music, go on\n"
    "  Return                 start\n"
    "  F1                     new game\n"
    "  P, Pause               pause and go on\n"
    "  F11, Alt+Return        full screen and back\n"
    "  F12                    save a screenshot\n"
    "  Ctrl+Plus, Ctrl+Minus  larger, smaller window\n"
    "  Ctrl+0                 the largest window that fits the screen\n"
    "  Alt+F4                 quit\n"
    "Settings > Controls changes the keys and the game controller's buttons.\n"
    "\n"
    "Exit status: 0 when the game was closed, 1 when its window could not be opened,\n"
    "2 for a wrong option.\n";

// Reports a wrong option with the usage line and returns exit status 2, which the caller passes
// straight on. The option is printed by length because a string_view need not end in a zero byte.
int wrong(std::FILE* err, const char* what, std::string_view option) {
    std::fprintf(err, "zorvik: %s \"%.*s\"\n%s", what, int(option.size()), option.data(), kUsage);
    return 2;
}

}  // namespace

const char* programVersion() { return ZORVIK_VERSION; }

// Arguments are handled from left to right, and the first help, version or wrong option ends the
// reading. A server or recording set before that point stays set.
int readCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    // Set by the first file name; a second one then falls through to the unknown option branch.
    bool recording = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fprintf(out, "%s%s", kUsage, kHelp);
            return 0;
        }
        if (a == "--version") {
            std::fprintf(out, "zorvik %s\n", programVersion());
            return 0;
        }
        if (a == "--server") {
            // As the last argument, --server has no URL after it, so this is an error rather than
            // a read past the end.
            if (i + 1 >= argc) return wrong(err, "a URL must follow", a);
            // The increment consumes the URL, so the loop does not take it for a recording.
            setServerOverride(argv[++i]);  // web, redirect and score server for this run
        } else if (a.rfind("--server=", 0) == 0) {
            setServerOverride(std::string(a.substr(9)));
        } else if (!a.empty() && a[0] != '-' && !recording) {
            recording = true;
            setStartupRecording(std::string(a));  // a recorded game to watch
        } else {
            // An empty argument also ends here, since the test above needs a first character.
            return wrong(err, "unknown option", a);
        }
    }
    // No exit status was chosen, so the game starts.
    return -1;
}

}  // namespace zorvik
