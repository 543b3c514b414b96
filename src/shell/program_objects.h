#pragma once
#include <span>

namespace zorvik {

// One program-wide object, where it is defined, and how it goes back to its state at
// program start.
struct ProgramObject {
    const char* layer;  // the folder under src/ that defines it
    const char* name;   // as declared there
    void (*reset)();
};

// Every program-wide object, bottom layer first. HACKING.md lists the same ones; the
// architecture test holds the two together.
std::span<const ProgramObject> programObjects();

// A process that runs the program more than once (the tests, the headless session) calls
// this before each run: it resets every object of the list above. The window and the game
// must already be gone (endProgram deletes them).
void resetProgramObjects();

}  // namespace zorvik
