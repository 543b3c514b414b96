#pragma once

// The program around the game: start-up, the main loop until the window is closed or the
// player quits, and shutdown. Runs on whatever platform services are installed; returns 0.
int zorvikMain();
