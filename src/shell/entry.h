#pragma once

namespace zorvik {

// The program around the game: start-up, the main loop until the window is closed or the
// player quits, and shutdown. Runs on whatever platform services are installed; returns 0,
// or 1 when the window could not be opened.
int zorvikMain();

// The same three phases one at a time, for drivers that run the passes themselves (the
// headless session moves its virtual clock between passes).
void startProgram();  // everything up to the game object, in order
void runPass();       // one pass of the main loop
void endProgram();    // the stored play time, then the window and the game go

}  // namespace zorvik
