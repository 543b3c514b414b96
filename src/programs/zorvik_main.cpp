// The desktop program: the game on the backend the build chose.
#include <cstdio>
#include <cstring>

#include "programs/desktop_backend.h"
#include "shell/commands.h"
#include "shell/entry.h"
#include "shell/watching.h"

using namespace zorvik;

int main(int argc, char** argv) {
    const char* recording = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc) {
            setServerOverride(argv[++i]);  // web, redirect and score server for this run
        } else if (argv[i][0] != '-' && !recording) {
            recording = argv[i];  // a recorded game to watch
        } else {
            std::fprintf(stderr, "usage: zorvik [--server URL] [RECORDING.zvr]\n");
            return 2;
        }
    }
    if (recording) setStartupRecording(recording);
    if (!programs::startBackend()) return 1;
    int result = zorvikMain();
    programs::stopBackend();
    return result;
}
