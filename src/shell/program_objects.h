#pragma once

namespace zorvik {

// The program-wide objects stay program-wide, each defined in its subsystem:
//   data      resourceArchive
//   graphics  screenImage
//   engine    inputState, appState, playTimeThisRun, tamperFlag
//   sound     soundDevice
//   ui        textTable, mainWindow, infoCaption, infoBody, registrationOffered,
//             registrationRequested
//   online    scoreReport (bestScore's guard words live in it), config, computerId
//   shell     settings, bestScore, soundEffectsOn, infoPending, playTimeAtBest,
//             storedPlayTime, game
// A process that runs the program more than once (the tests, the headless session) calls
// this before each run: it puts every one of them back to its state at program start.
// The window and the game must already be gone (endProgram deletes them).
void resetProgramObjects();

}  // namespace zorvik
