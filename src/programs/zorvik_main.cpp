// The desktop program: the game on the backend the build chose.
#include "programs/desktop_backend.h"
#include "shell/command_line.h"
#include "shell/entry.h"

using namespace zorvik;

int main(int argc, char** argv) {
    if (const int status = readCommandLine(argc, argv); status >= 0) return status;
    if (!programs::startBackend()) return 1;
    int result = zorvikMain();
    programs::stopBackend();
    return result;
}
