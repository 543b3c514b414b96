#pragma once

namespace zorvik::platform::sdl {

// SIGTERM and SIGINT end the program as the window's close box does, also while a modal
// dialog is open (which the close box waits for). The handlers only set a flag; the event
// pump and the dialog loops look at it.
void installTerminationHandlers();
bool terminationRequested();

}  // namespace zorvik::platform::sdl
